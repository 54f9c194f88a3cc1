// The forty kit sounds side by side: one spectrogram per sound (kits down,
// drums across) with its measured figures, written as one PNG, and the
// figures printed as a table:
//     pindrel_kitsheet <out.png> [kit folder]
//     pindrel_kitsheet --figures <audio file>...   (figures of any files)
//     pindrel_kitsheet --spectra <audio file>...   (their third-octave levels, 31.6 Hz to 15.8 kHz)
#include <juce_gui_basics/juce_gui_basics.h>

#include "tools/KitMeasure.h"
#include "tools/KitSynth.h"
#include "ui/look/FontBank.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
constexpr int cellWidth = 250, plotHeight = 150, captionHeight = 46, margin = 8, labelWidth = 90, headerHeight = 24;
constexpr double shownSeconds = 0.8, lowHz = 30.0, highHz = 20000.0;

void printHeader()
{
    std::printf ("%-30s %6s %6s %6s %6s %6s %6s %6s %6s %5s %5s %5s %7s %7s\n", "sound", "peak", "3dB", "-10dB", "-20dB", "tail",
                 "hf-20", "crest", "end", ">6k", ">7k", ">10k", "centr", "LUFS");
}

void printFigures (const juce::String& name, const kitmeasure::Figures& f)
{
    std::printf ("%-30s %6.1f %6.0f %6.0f %6.0f %6.1f %6.0f %6.1f %6.1f %5.2f %5.2f %5.2f %7.0f %7.1f\n", name.toRawUTF8(),
                 f.peakDb, f.within3Ms, f.down10Ms, f.down20Ms, f.tailDb, f.noiseDown20Ms, f.crest100Db, f.endDb, f.above6k,
                 f.above7k, f.above10k, f.centroidHz, f.loudnessLufs);
}

// Each cell is scaled to its own loudest bin, over 80 dB.
juce::Colour heat (float db, float top)
{
    const float v = juce::jlimit (0.0f, 1.0f, (db - top + 80.0f) / 80.0f);
    if (v < 0.33f)
        return juce::Colour::fromFloatRGBA (0.0f, 0.0f, v * 2.4f, 1.0f);
    if (v < 0.66f)
        return juce::Colour::fromFloatRGBA ((v - 0.33f) * 3.0f, 0.0f, 0.8f - (v - 0.33f) * 2.0f, 1.0f);
    return juce::Colour::fromFloatRGBA (1.0f, (v - 0.66f) * 2.9f, (v - 0.66f) * 1.5f, 1.0f);
}

void drawCell (juce::Graphics& g, juce::Rectangle<int> area, const juce::AudioBuffer<float>& audio, double sr,
               const kitmeasure::Figures& f)
{
    const auto plot = area.removeFromTop (plotHeight);
    const double hopMs = 1000.0 * shownSeconds / plot.getWidth();
    const auto frames = kitmeasure::spectrogram (audio, sr, hopMs, shownSeconds);
    const double binHz = sr / 2048.0;
    float top = -200.0f;
    for (const auto& frame : frames)
        for (float v : frame)
            top = std::max (top, v);
    juce::Image image (juce::Image::RGB, plot.getWidth(), plot.getHeight(), true);
    for (int x = 0; x < plot.getWidth() && x < (int) frames.size(); ++x)
        for (int y = 0; y < plot.getHeight(); ++y)
        {
            const double hz = lowHz * std::pow (highHz / lowHz, 1.0 - (y + 0.5) / plot.getHeight());
            const auto bin = (size_t) juce::jlimit (1, 1023, (int) std::lround (hz / binHz));
            image.setPixelAt (x, y, heat (frames[(size_t) x][bin], top));
        }
    g.drawImageAt (image, plot.getX(), plot.getY());

    g.setColour (juce::Colours::white.withAlpha (0.25f));
    for (double hz : { 100.0, 1000.0, 10000.0 })
    {
        const float y =
            (float) plot.getY() + (float) plot.getHeight() * (float) (1.0 - std::log (hz / lowHz) / std::log (highHz / lowHz));
        g.drawHorizontalLine ((int) y, (float) plot.getX(), (float) plot.getRight());
    }
    for (double ms = 100.0; ms < 1000.0 * shownSeconds; ms += 100.0)
        g.drawVerticalLine (plot.getX() + (int) (ms / hopMs), (float) plot.getY(), (float) plot.getBottom());
    if (f.down20Ms / 1000.0 < shownSeconds)
    {
        g.setColour (juce::Colours::lime);
        g.drawVerticalLine (plot.getX() + (int) ((f.onsetMs + f.down20Ms) / hopMs), (float) plot.getY(),
                            (float) plot.getBottom());
    }

    g.setColour (juce::Colours::lightgrey);
    g.setFont (monoFont (12.0f));
    g.drawText (juce::String::formatted ("-20dB %3.0fms  crest %4.1f", f.down20Ms, f.crest100Db), area.removeFromTop (15),
                juce::Justification::centredLeft, false);
    g.drawText (juce::String::formatted (">7k %2.0f%%  ctr %5.0fHz", 100.0 * f.above7k, f.centroidHz), area.removeFromTop (15),
                juce::Justification::centredLeft, false);
    g.drawText (juce::String::formatted ("%5.1f LUFS  pk %4.1f", f.loudnessLufs, f.peakDb), area.removeFromTop (15),
                juce::Justification::centredLeft, false);
}

int figuresOnly (int argc, char** argv, bool spectra)
{
    if (! spectra)
        printHeader();
    int failures = 0;
    for (int a = 2; a < argc; ++a)
    {
        const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[a])));
        juce::AudioBuffer<float> audio;
        double sr = 0;
        if (! kitmeasure::readAudio (file, audio, sr))
        {
            std::fprintf (stderr, "Couldn't read %s\n", file.getFullPathName().toRawUTF8());
            ++failures;
            continue;
        }
        const auto f = kitmeasure::measure (audio, sr);
        if (spectra)
        {
            std::printf ("%-30s", file.getFileNameWithoutExtension().substring (0, 30).toRawUTF8());
            for (double v : f.thirdOctaveDb)
                std::printf ("%4.0f", v);
            std::printf ("\n");
        }
        else
        {
            printFigures (file.getFileNameWithoutExtension().substring (0, 30), f);
        }
    }
    return failures == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc >= 2 && (juce::String (argv[1]) == "--figures" || juce::String (argv[1]) == "--spectra"))
        return figuresOnly (argc, argv, juce::String (argv[1]) == "--spectra");
    if (argc < 2 || argc > 3)
    {
        std::fprintf (
            stderr,
            "usage: pindrel_kitsheet <out.png> [kit folder]\n       pindrel_kitsheet --figures|--spectra <audio file>...\n");
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI gui;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto out = cwd.getChildFile (juce::String::fromUTF8 (argv[1]));
    const auto folder = argc == 3 ? cwd.getChildFile (juce::String::fromUTF8 (argv[2]))
                                  : juce::File (PINDREL_SOURCE_DIR).getChildFile ("resources/kits");

    const int width = labelWidth + kitgen::numDrums * (cellWidth + margin) + margin;
    const int height = headerHeight + kitgen::numKits * (plotHeight + captionHeight + margin) + margin;
    juce::Image sheet (juce::Image::RGB, width, height, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff15181b));
    g.setColour (juce::Colours::white);
    g.setFont (condensedFont (14.0f));
    for (int drum = 0; drum < kitgen::numDrums; ++drum)
        g.drawText (kitgen::drumName (drum), labelWidth + margin + drum * (cellWidth + margin), 0, cellWidth, headerHeight,
                    juce::Justification::centred, false);

    printHeader();
    int failures = 0;
    std::vector<juce::AudioBuffer<float>> grooves[kitgen::numKits];
    for (int kit = 0; kit < kitgen::numKits; ++kit)
    {
        const int y = headerHeight + kit * (plotHeight + captionHeight + margin);
        g.setColour (juce::Colours::white);
        g.setFont (condensedFont (14.0f));
        g.drawFittedText (kitgen::kitName (kit), 4, y, labelWidth - 8, plotHeight, juce::Justification::centredRight, 2);
        for (int drum = 0; drum < kitgen::numDrums; ++drum)
        {
            const auto name = juce::String::fromUTF8 (kitgen::fileName (kit, drum).c_str());
            juce::AudioBuffer<float> audio;
            double sr = 0;
            if (! kitmeasure::readAudio (folder.getChildFile (name), audio, sr))
            {
                std::fprintf (stderr, "Couldn't read %s\n", name.toRawUTF8());
                ++failures;
                continue;
            }
            const auto f = kitmeasure::measure (audio, sr);
            printFigures (name.upToLastOccurrenceOf (".", false, false), f);
            grooves[kit].push_back (audio);
            drawCell (g, { labelWidth + margin + drum * (cellWidth + margin), y, cellWidth, plotHeight + captionHeight }, audio,
                      sr, f);
        }
    }

    for (int kit = 0; kit < kitgen::numKits; ++kit)
        if (grooves[kit].size() == (size_t) kitgen::numDrums)
            std::printf ("%-30s %7.1f LUFS\n", (juce::String (kitgen::kitName (kit)) + " 2-step groove").toRawUTF8(),
                         kitmeasure::grooveLoudness (grooves[kit], 48000.0));

    juce::PNGImageFormat png;
    out.deleteFile();
    juce::FileOutputStream stream (out);
    if (! stream.openedOk() || ! png.writeImageToStream (sheet, stream))
    {
        std::fprintf (stderr, "Couldn't write %s\n", out.getFullPathName().toRawUTF8());
        return 1;
    }
    std::printf ("wrote %s\n", out.getFullPathName().toRawUTF8());
    return failures == 0 ? 0 : 1;
}
