#include "engine/PindrelProcessor.h"

#include <gtest/gtest.h>

TEST (ParameterLayout, HasAllParameters)
{
    PindrelProcessor p;
    EXPECT_EQ (p.getParameters().size(), pn::numParameters);
}
