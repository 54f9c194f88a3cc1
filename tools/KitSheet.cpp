// The forty kit sounds side by side: one spectrogram per sound (kits down,
// drums across) with its measured figures, written as one PNG, and the
// figures printed as a table:
//     pindrel_kitsheet <out.png> [kit folder]
//     pindrel_kitsheet --figures <audio file>...   (figures of any files)
//     pindrel_kitsheet --spectra <audio file>...   (their third-octave shares, 25 Hz to 20 kHz)
#include <juce_gui_basics/juce_gui_basics.h>

#include "tools/KitMeasure.h"
#include "tools/KitSynth.h"
#include "ui/look/FontBank.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// Sizes are in pixels. The caption height has to hold the four 15-pixel text lines that drawCell
// writes under each plot.
constexpr int cellWidth = 250, plotHeight = 150, captionHeight = 62, margin = 8, labelWidth = 90, headerHeight = 24;
constexpr int grooveLineHeight = 18;
constexpr double shownSeconds = 0.8, lowHz = 30.0, highHz = 20000.0;

// The columns must keep the order and widths of those in printFigures, which has its own format
// string.
void printHeader()
{
    std::printf ("%-26s %5s %5s %4s %5s %5s %5s %5s %5s %5s %5s %5s %5s %5s %5s %5s %6s %6s %6s %5s %5s %5s %5s\n", "sound", "peak",
                 "dBTP", "3dB", "-20dB", "tail", "hf-20", "lf-20", "crest", "<5k", ">6k", ">7k", ">10k", "box", "lines", "centr",
                 "LUFSm", "LUFSs", "re kik", "body", "xcyc", "r20", "tau");
}

// kickShortTerm is the reference for the "re kik" column. Passing 0 makes that column repeat the
// short-term loudness.
void printFigures (const juce::String& name, const kitmeasure::Figures& f, double kickShortTerm)
{
    std::printf ("%-26s %5.1f %5.1f %4.0f %5.0f %5.1f %5.0f %5.0f %5.1f %5.3f %5.3f %5.3f %5.3f %5.3f %5.3f %5.0f %6.1f %6.1f %6.1f %5.1f "
                 "%5.2f %5.2f %5.1f\n",
                 name.toRawUTF8(), f.peakDb, f.truePeakDb, f.within3Ms, f.down20Ms, f.tailDb, f.noiseDown20Ms, f.lowDown20Ms,
                 f.crest100Db, f.below5k, f.above6k, f.above7k, f.above10k, f.boxShare, f.tailLineShare, f.centroidHz,
                 f.loudnessLufs, f.shortTermLufs, f.shortTermLufs - kickShortTerm, f.bodyHz, f.extraCycles, f.pitchRatio20,
                 f.sweepTauMs);
}

void printGroove (const juce::String& name, const kitmeasure::GrooveFigures& g)
{
    std::printf ("%-34s %6.1f LUFS %5.1f dBTP  kick band re hat band %5.1f dB  hats and shaker re kick %5.1f dB\n",
                 name.toRawUTF8(), g.integratedLufs, g.truePeakDb, g.kickOverHatBandDb, g.hatsOverKickDb);
}

// Each cell is scaled to its own loudest bin, over 80 dB.
juce::Colour heat (float db, float top)
{
    // The loudest bin maps to 1 and anything 80 dB or more below it to 0. With top at -20 dB, a
    // bin at -60 dB gives 0.5, a purple halfway between the blue and red ranges.
    const float v = juce::jlimit (0.0f, 1.0f, (db - top + 80.0f) / 80.0f);
    if (v < 0.33f)
        return juce::Colour::fromFloatRGBA (0.0f, 0.0f, v * 2.4f, 1.0f);
    if (v < 0.66f)
        return juce::Colour::fromFloatRGBA ((v - 0.33f) * 3.0f, 0.0f, 0.8f - (v - 0.33f) * 2.0f, 1.0f);
    return juce::Colour::fromFloatRGBA (1.0f, (v - 0.66f) * 2.9f, (v - 0.66f) * 1.5f, 1.0f);
}

// The figure a row is judged by first, under the shape and level lines.
juce::String rowLine (int drum, const kitmeasure::Figures& f)
{
    // The share figures are fractions, hence the factor of 100. The arguments must stay doubles to
    // match the format strings, and the length is bounded by the cell's width in monospaced text.
    switch (drum)
    {
        case 0:
            return juce::String::formatted ("sweep %.2f cyc  x%.2f  %2.0fms", f.extraCycles, f.pitchRatio20, f.sweepTauMs);
        case 1:
            return juce::String::formatted (">6k %2.0f%% >10k %2.0f%% ctr %4.0f ln %1.0f%%", 100.0 * f.above6k,
                                            100.0 * f.above10k, f.centroidHz, 100.0 * f.tailLineShare);
        case 2:
            return juce::String::formatted (">6k %2.0f%%  box %2.0f%%  ctr %4.0f", 100.0 * f.above6k, 100.0 * f.boxShare,
                                            f.centroidHz);
        case 3:
            return juce::String::formatted ("tail lines %3.1f%%  ctr %4.0f", 100.0 * f.tailLineShare, f.centroidHz);
        case 4:
        case 5:
            return juce::String::formatted ("<5k %3.1f%%  >7k %2.0f%%  low-20 %2.0fms", 100.0 * f.below5k, 100.0 * f.above7k,
                                            f.lowDown20Ms);
        default:
            return juce::String::formatted (">7k %2.0f%%  ctr %5.0fHz", 100.0 * f.above7k, f.centroidHz);
    }
}

void drawCell (juce::Graphics& g, juce::Rectangle<int> area, const juce::AudioBuffer<float>& audio, double sr,
               const kitmeasure::Figures& f, int drum, double reKick, const juce::String& twin, double twinDb)
{
    // Taking the plot off the top shrinks area, so the later removeFromTop calls stack the caption
    // lines beneath it.
    const auto plot = area.removeFromTop (plotHeight);
    // One frame per pixel column: 800 ms over 250 pixels is 3.2 ms.
    const double hopMs = 1000.0 * shownSeconds / plot.getWidth();
    const auto frames = kitmeasure::spectrogram (audio, sr, hopMs, shownSeconds);
    const double binHz = sr / 2048.0;
    // -200 is the floor of the spectrogram's values, so a silent sound still gets a defined scale.
    float top = -200.0f;
    for (const auto& frame : frames)
        for (float v : frame)
            top = std::max (top, v);
    juce::Image image (juce::Image::RGB, plot.getWidth(), plot.getHeight(), true);
    // Rounding the hop to whole samples can change the frame count. At 48 kHz, 3.2 ms becomes 154
    // samples and 0.8 s gives 249 frames, one fewer than the 250 columns, so the loop has to check
    // both limits.
    for (int x = 0; x < plot.getWidth() && x < (int) frames.size(); ++x)
        for (int y = 0; y < plot.getHeight(); ++y)
        {
            // Rows are spaced logarithmically, with the highest frequency at the top and y + 0.5
            // as the pixel's centre.
            const double hz = lowHz * std::pow (highHz / lowHz, 1.0 - (y + 0.5) / plot.getHeight());
            // The clamp skips the 0 Hz bin and stays within the 1024 bins of a frame, which
            // matters when the sample rate is too low to reach 20 kHz.
            const auto bin = (size_t) juce::jlimit (1, 1023, (int) std::lround (hz / binHz));
            image.setPixelAt (x, y, heat (frames[(size_t) x][bin], top));
        }
    g.drawImageAt (image, plot.getX(), plot.getY());

    g.setColour (juce::Colours::white.withAlpha (0.25f));
    for (double hz : { 100.0, 1000.0, 10000.0 })
    {
        // The inverse of the row-to-frequency mapping above, so both must change together. 1 kHz
        // lies 0.54 of the way up, about 69 pixels below the top of a 150-pixel plot.
        const float y =
            (float) plot.getY() + (float) plot.getHeight() * (float) (1.0 - std::log (hz / lowHz) / std::log (highHz / lowHz));
        g.drawHorizontalLine ((int) y, (float) plot.getX(), (float) plot.getRight());
    }
    for (double ms = 100.0; ms < 1000.0 * shownSeconds; ms += 100.0)
        g.drawVerticalLine (plot.getX() + (int) (ms / hopMs), (float) plot.getY(), (float) plot.getBottom());
    if (f.down20Ms / 1000.0 < shownSeconds)
    {
        // The decay time counts from the onset while the plot starts with the file, so the onset
        // is added back.
        g.setColour (juce::Colours::lime);
        g.drawVerticalLine (plot.getX() + (int) ((f.onsetMs + f.down20Ms) / hopMs), (float) plot.getY(),
                            (float) plot.getBottom());
    }

    g.setColour (juce::Colours::lightgrey);
    g.setFont (monoFont (12.0f));
    g.drawText (juce::String::formatted ("-20dB %3.0fms  crest %4.1f", f.down20Ms, f.crest100Db), area.removeFromTop (15),
                juce::Justification::centredLeft, false);
    g.drawText (rowLine (drum, f), area.removeFromTop (15), juce::Justification::centredLeft, false);
    g.drawText (juce::String::formatted ("%+5.1f LU re kick  %5.1f dBTP", reKick, f.truePeakDb), area.removeFromTop (15),
                juce::Justification::centredLeft, false);
    g.drawText (juce::String::formatted ("nearest %s %4.1f dB", twin.toRawUTF8(), twinDb), area.removeFromTop (15),
                juce::Justification::centredLeft, false);
}

int figuresOnly (int argc, char** argv, bool spectra)
{
    if (! spectra)
        printHeader();
    int failures = 0;
    // Arguments 0 and 1 are the program and the option. An unreadable file is reported and
    // skipped, so the others are still measured, and the exit code tells of the failure
    // afterwards.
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
            std::printf ("%-26s", file.getFileNameWithoutExtension().substring (0, 26).toRawUTF8());
            for (double v : f.thirdOctaveDb)
                std::printf ("%4.0f", v);
            std::printf ("\n");
        }
        else
        {
            // There is no kick to compare with here, so the reference is 0. The name is cut to 26
            // characters to keep the columns aligned.
            printFigures (file.getFileNameWithoutExtension().substring (0, 26), f, 0.0);
        }
    }
    return failures == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    // The options are checked first, because they accept more arguments than the sheet's limit of
    // two, and they need no graphics.
    if (argc >= 2 && (juce::String (argv[1]) == "--figures" || juce::String (argv[1]) == "--spectra"))
        return figuresOnly (argc, argv, juce::String (argv[1]) == "--spectra");
    if (argc < 2 || argc > 3)
    {
        std::fprintf (
            stderr,
            "usage: pindrel_kitsheet <out.png> [kit folder]\n       pindrel_kitsheet --figures|--spectra <audio file>...\n");
        return 2;
    }

    // Has to live until the end of main, as fonts and drawing below depend on the framework being
    // initialised.
    const juce::ScopedJuceInitialiser_GUI gui;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto out = cwd.getChildFile (juce::String::fromUTF8 (argv[1]));
    const auto folder = argc == 3 ? cwd.getChildFile (juce::String::fromUTF8 (argv[2]))
                                  : juce::File (PINDREL_SOURCE_DIR).getChildFile ("resources/kits");

    // A rate of 0 marks a sound that could not be opened, and its cell is later left blank.
    struct Sound
    {
        juce::AudioBuffer<float> audio;
        double rate = 0;
        kitmeasure::Figures figures;
    };
    // Everything is measured before anything is drawn, because finding a cell's nearest twin needs
    // the spectra of the other kits.
    std::vector<std::vector<Sound>> sounds ((size_t) kitgen::numKits, std::vector<Sound> ((size_t) kitgen::numDrums));
    int failures = 0;
    for (int kit = 0; kit < kitgen::numKits; ++kit)
        for (int drum = 0; drum < kitgen::numDrums; ++drum)
        {
            auto& sound = sounds[(size_t) kit][(size_t) drum];
            const auto name = juce::String::fromUTF8 (kitgen::fileName (kit, drum).c_str());
            if (! kitmeasure::readAudio (folder.getChildFile (name), sound.audio, sound.rate))
            {
                std::fprintf (stderr, "Couldn't read %s\n", name.toRawUTF8());
                ++failures;
                continue;
            }
            sound.figures = kitmeasure::measure (sound.audio, sound.rate);
        }

    // The same row of the nearest other kit, by third-octave spectrum.
    auto nearestTwin = [&sounds] (int kit, int drum, double& distance) {
        // Returns -1 when there is no other kit to compare with. The strict comparison keeps the
        // lower-numbered kit on a tie, and the kit itself is ruled out since its distance would be
        // 0.
        int nearest = -1;
        distance = 1.0e9;
        for (int other = 0; other < kitgen::numKits; ++other)
        {
            const double d = kitmeasure::spectrumDistanceDb (sounds[(size_t) kit][(size_t) drum].figures,
                                                              sounds[(size_t) other][(size_t) drum].figures);
            if (other != kit && d < distance)
            {
                distance = d;
                nearest = other;
            }
        }
        return nearest;
    };

    // Columns are 258 pixels apart and rows 220, so the third drum starts at 90 + 8 + 2 * 258 =
    // 614 and the second kit at 24 + 220 = 244.
    const int width = labelWidth + kitgen::numDrums * (cellWidth + margin) + margin;
    const int kitsHeight = headerHeight + kitgen::numKits * (plotHeight + captionHeight + margin);
    // The extra line holds the heading above the groove figures.
    const int height = kitsHeight + grooveLineHeight * (kitgen::numKits + 1) + margin;
    juce::Image sheet (juce::Image::RGB, width, height, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff15181b));
    g.setColour (juce::Colours::white);
    g.setFont (condensedFont (14.0f));
    for (int drum = 0; drum < kitgen::numDrums; ++drum)
        g.drawText (kitgen::drumName (drum), labelWidth + margin + drum * (cellWidth + margin), 0, cellWidth, headerHeight,
                    juce::Justification::centred, false);

    printHeader();
    for (int kit = 0; kit < kitgen::numKits; ++kit)
    {
        const int y = headerHeight + kit * (plotHeight + captionHeight + margin);
        g.setColour (juce::Colours::white);
        g.setFont (condensedFont (14.0f));
        g.drawFittedText (kitgen::kitName (kit), 4, y, labelWidth - 8, plotHeight, juce::Justification::centredRight, 2);
        // Levels are given relative to the kick of the same kit, drum 0, so its own cell shows
        // +0.0.
        const double kickShortTerm = sounds[(size_t) kit][0].figures.shortTermLufs;
        for (int drum = 0; drum < kitgen::numDrums; ++drum)
        {
            const auto& sound = sounds[(size_t) kit][(size_t) drum];
            if (sound.rate <= 0)
                continue;
            printFigures (juce::String (kitgen::kitName (kit)) + " - " + kitgen::drumName (drum), sound.figures, kickShortTerm);
            double distance = 0;
            const int twin = nearestTwin (kit, drum, distance);
            drawCell (g, { labelWidth + margin + drum * (cellWidth + margin), y, cellWidth, plotHeight + captionHeight },
                      sound.audio, sound.rate, sound.figures, drum, sound.figures.shortTermLufs - kickShortTerm,
                      juce::String (twin >= 0 ? kitgen::kitName (twin) : "-"), distance);
        }
    }

    std::printf ("\nnearest same-row kit by third-octave spectrum, dB\n");
    for (int drum = 0; drum < kitgen::numDrums; ++drum)
    {
        std::printf ("%-11s", kitgen::drumName (drum));
        // The search runs again for the table, as the results found while drawing are not kept.
        // The relation need not be mutual: a kit can be the nearest of another that has a closer
        // neighbour itself.
        for (int kit = 0; kit < kitgen::numKits; ++kit)
        {
            double distance = 0;
            const int twin = nearestTwin (kit, drum, distance);
            std::printf ("  %-12s %4.1f", twin >= 0 ? kitgen::kitName (twin) : "-", distance);
        }
        std::printf ("\n");
    }
    std::printf ("\n");

    g.setFont (monoFont (13.0f));
    g.setColour (juce::Colours::white);
    g.drawText ("2-step groove of the files at unity gain:", labelWidth + margin, kitsHeight, width, grooveLineHeight,
                juce::Justification::centredLeft, false);
    for (int kit = 0; kit < kitgen::numKits; ++kit)
    {
        std::vector<juce::AudioBuffer<float>> drums;
        // The position in the list is the groove row, so a sound that could not be opened still
        // goes in as an empty buffer. Leaving it out would move later drums onto the wrong steps;
        // an empty one adds nothing to the mix.
        for (const auto& sound : sounds[(size_t) kit])
            drums.push_back (sound.audio);
        const auto groove = kitmeasure::grooveFigures (drums, 48000.0);
        const auto name = juce::String (kitgen::kitName (kit)) + " 2-step groove";
        printGroove (name, groove);
        g.drawText (juce::String::formatted ("%-14s %6.1f LUFS  %5.1f dBTP   kick band re hat band %+5.1f dB   hats and shaker "
                                             "re kick %+5.1f dB",
                                             kitgen::kitName (kit), groove.integratedLufs, groove.truePeakDb,
                                             groove.kickOverHatBandDb, groove.hatsOverKickDb),
                    labelWidth + margin, kitsHeight + grooveLineHeight * (kit + 1), width, grooveLineHeight,
                    juce::Justification::centredLeft, false);
    }

    juce::PNGImageFormat png;
    // An existing file has to go first, because the stream would otherwise append to it and leave
    // the old image at the front.
    out.deleteFile();
    juce::FileOutputStream stream (out);
    // The order matters: the image is encoded only once the stream is known to be open.
    if (! stream.openedOk() || ! png.writeImageToStream (sheet, stream))
    {
        std::fprintf (stderr, "Couldn't write %s\n", out.getFullPathName().toRawUTF8());
        return 1;
    }
    std::printf ("wrote %s\n", out.getFullPathName().toRawUTF8());
    // The sheet is written even when some sounds were missing, and the exit code of 1 reports
    // them.
    return failures == 0 ? 0 : 1;
}
