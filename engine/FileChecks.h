#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace pn
{
// Whether the path names a regular file. Sample and loop readers open only those: a FIFO or a
// device named like an audio file would block the reader or never end.
inline bool isRegularFile (const juce::File& file)
{
    struct stat info
    {
    };
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

// A stream over a descriptor opened without blocking and checked to be a regular file. The
// framework's FileInputStream opens by path, so a FIFO or a device swapped in after a type test
// would block or never end; this one reads only what fstat saw as a regular file.
class RegularFileInputStream : public juce::InputStream
{
public:
    static std::unique_ptr<RegularFileInputStream> open (const juce::File& file)
    {
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return {};
        struct stat info
        {
        };
        if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
        {
            ::close (fd);
            return {};
        }
        return std::unique_ptr<RegularFileInputStream> (new RegularFileInputStream (fd, (juce::int64) info.st_size));
    }

    ~RegularFileInputStream() override { ::close (fd); }

    juce::int64 getTotalLength() override { return size; }
    bool isExhausted() override { return position >= size; }
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        position = juce::jlimit ((juce::int64) 0, size, newPosition);
        return true;
    }

    int read (void* destBuffer, int maxBytesToRead) override
    {
        const auto wanted = (size_t) std::max (0, (int) std::min ((juce::int64) maxBytesToRead, size - position));
        const auto got = wanted > 0 ? ::pread (fd, destBuffer, wanted, (off_t) position) : 0;
        if (got <= 0)
            return 0;
        position += got;
        return (int) got;
    }

private:
    RegularFileInputStream (int descriptor, juce::int64 length)
        : fd (descriptor),
          size (length)
    {
    }

    const int fd;
    const juce::int64 size;
    juce::int64 position = 0;
};

// A reader for the file from the first format that handles its extension, over a stream that is a
// regular file (above). Null when there is none.
inline std::unique_ptr<juce::AudioFormatReader> createRegularFileReader (juce::AudioFormatManager& formats,
                                                                         const juce::File& file)
{
    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto* format = formats.getKnownFormat (i);
        if (! format->canHandleFile (file))
            continue;
        auto stream = RegularFileInputStream::open (file);
        if (stream == nullptr)
            return {};
        if (auto* reader = format->createReaderFor (stream.release(), true))
            return std::unique_ptr<juce::AudioFormatReader> (reader);
    }
    return {};
}

// The frames the reader's file can hold: its header's length, but for uncompressed formats no more
// than the file's bytes can carry (a data chunk may claim 4 GB in a 2 KB file). Compressed formats
// are bounded while they are read (readFramesUntilDry).
inline juce::int64 framesTheFileCanHold (const juce::AudioFormatReader& reader)
{
    auto length = std::max ((juce::int64) 0, reader.lengthInSamples);
    const auto format = reader.getFormatName();
    if (reader.input != nullptr && (format == "WAV file" || format == "AIFF file") && reader.bitsPerSample > 0
        && reader.numChannels > 0)
    {
        // The smallest header each can have before its sample data: RIFF, "fmt " and "data" heads;
        // FORM, COMM and SSND heads.
        const juce::int64 headerBytes = format == "WAV file" ? 44 : 54;
        const auto frameBytes = (juce::int64) reader.numChannels * (juce::int64) ((reader.bitsPerSample + 7) / 8);
        length = std::min (length, std::max ((juce::int64) 0, reader.input->getTotalLength() - headerBytes) / frameBytes);
    }
    return length;
}

// Whether the reader is over a compressed stream that is exhausted: a read after that which gives
// only silence has run past what the file holds, whatever its header claims.
inline bool readerRanDry (const juce::AudioFormatReader& reader, const juce::AudioBuffer<float>& chunk, int numFrames)
{
    const auto format = reader.getFormatName();
    if (reader.input == nullptr || format == "WAV file" || format == "AIFF file" || ! reader.input->isExhausted())
        return false;
    for (int ch = 0; ch < chunk.getNumChannels(); ++ch)
        for (int i = 0; i < numFrames; ++i)
            if (chunk.getSample (ch, i) != 0.0f)
                return false;
    return true;
}

// Whether a reader's frames are ones the framework's readers can walk: a header claiming 0-bit
// samples divides by a zero frame size, and frames wider than the readers' work buffer are read
// 0 at a time for ever. The WAV and AIFF readers decode only whole-byte widths of 8 to 32 bits
// (another width, 12 say, would read as silence).
inline bool isDecodableFrame (const juce::AudioFormatReader& reader)
{
    if (reader.numChannels < 1 || reader.numChannels > 64 || reader.bitsPerSample < 8 || reader.bitsPerSample > 32)
        return false;
    const auto format = reader.getFormatName();
    if (format == "WAV file" || format == "AIFF file")
        return reader.bitsPerSample % 8 == 0;
    return true;
}

// The entry name inside folder. File::getChildFile reads a name starting with '~' as a path from the
// home folder; "./" keeps such a name (a user's "~chill" preset) inside folder.
inline juce::File childOf (const juce::File& folder, const juce::String& name)
{
    return folder.getChildFile ("./" + name);
}
} // namespace pn
