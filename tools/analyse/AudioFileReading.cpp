#include "AudioFileReading.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace ardix::analyse
{

namespace
{
    /** The bytes as libsndfile's virtual file: it never sees more than there is. */
    struct MemoryFile
    {
        const unsigned char* data;
        sf_count_t size;
        sf_count_t position = 0;

        static MemoryFile& of (void* user) { return *static_cast<MemoryFile*> (user); }

        static sf_count_t length (void* user) { return of (user).size; }

        static sf_count_t seek (sf_count_t offset, int whence, void* user)
        {
            auto& f = of (user);
            const sf_count_t base = whence == SEEK_CUR ? f.position : whence == SEEK_END ? f.size : 0;
            if ((offset > 0 && base > f.size - offset) || base + offset < 0)
                return -1;
            f.position = base + offset;
            return f.position;
        }

        static sf_count_t read (void* destination, sf_count_t count, void* user)
        {
            auto& f = of (user);
            const auto n = juce::jlimit<sf_count_t> (0, f.size - f.position, count);
            if (n > 0)
                std::memcpy (destination, f.data + f.position, (size_t) n);
            f.position += n;
            return n;
        }

        static sf_count_t write (const void*, sf_count_t, void*) { return 0; }
        static sf_count_t tell (void* user) { return of (user).position; }
    };

    juce::String durationText (double seconds) { return juce::String (seconds, 1) + " s"; }

    /** libsndfile quietly shortens a WAV or AIFF whose header promises more audio than the
        file holds; its log is where that shows ("data : 2304000 (should be 767970)"). */
    bool headerPromisedMore (SNDFILE* file)
    {
        // The log quotes the file's own bytes (chunk names, comments), valid UTF-8 or not: it is
        // read as plain bytes, never as text.
        char log[8192] {};
        sf_command (file, SFC_GET_LOG_INFO, log, sizeof (log) - 1);

        const auto trimmed = [] (std::string_view s)
        {
            const auto first = s.find_first_not_of (" \t\r");
            const auto last = s.find_last_not_of (" \t\r");
            return first == std::string_view::npos ? std::string_view {} : s.substr (first, last - first + 1);
        };

        std::string_view rest (log);
        while (! rest.empty())
        {
            const auto end = std::min (rest.find ('\n'), rest.size());
            const auto line = rest.substr (0, end);
            rest.remove_prefix (std::min (end + 1, rest.size()));

            const auto chunk = trimmed (line.substr (0, std::min (line.find (':'), line.size())));
            if ((chunk == "data" || chunk == "SSND") && line.find ("(should be") != std::string_view::npos)
                return true;
            if (line.find ("not equal to frame count") != std::string_view::npos)
                return true;
        }
        return false;
    }
}

std::optional<DecodedAudio> decodeAudio (const void* bytes, std::size_t size, juce::String& error)
{
    MemoryFile memory { static_cast<const unsigned char*> (bytes), (sf_count_t) size };
    SF_VIRTUAL_IO io { MemoryFile::length, MemoryFile::seek, MemoryFile::read, MemoryFile::write, MemoryFile::tell };
    SF_INFO info {};

    SNDFILE* file = sf_open_virtual (&io, SFM_READ, &info, &memory);
    if (file == nullptr)
    {
        error = size == 0 ? juce::String ("the file is empty") : juce::String ("not an audio file that can be read");
        return std::nullopt;
    }

    struct Closer { SNDFILE* f; ~Closer() { sf_close (f); } } closer { file };

    if (info.channels < 1 || info.channels > 1024 || info.samplerate < 1000 || info.samplerate > 768000)
    {
        error = "unusable audio (" + juce::String (info.channels) + " channels at " + juce::String (info.samplerate) + " Hz)";
        return std::nullopt;
    }

    DecodedAudio audio;
    audio.sampleRate = info.samplerate;
    audio.fileChannels = info.channels;

    // The header's length is only a claim: room is made for what it says only as far as the
    // bytes could hold it (no format here packs more than a few frames into a byte), and grows
    // with what is really decoded.
    const int channels = info.channels;
    const int outChannels = channels <= 2 ? channels : 1;
    const auto limit = (sf_count_t) (longestDecodedSeconds * info.samplerate);
    const auto plausible = juce::jlimit<sf_count_t> (1, juce::jmin<sf_count_t> (limit, 4 * (sf_count_t) size + 1), info.frames);
    constexpr int chunk = 16384;
    std::vector<float> interleaved ((size_t) chunk * (size_t) channels);
    auto& out = audio.samples;
    out.setSize (outChannels, (int) plausible);
    sf_count_t decoded = 0;

    while (decoded < limit)
    {
        const auto n = sf_readf_float (file, interleaved.data(), juce::jmin<sf_count_t> (chunk, limit - decoded));
        if (n <= 0)
            break;

        if (decoded + n > out.getNumSamples())
            out.setSize (outChannels, (int) juce::jmin<sf_count_t> (limit, 2 * (decoded + n)), true, false, false);

        const auto* in = interleaved.data();
        if (channels == 1)
            out.copyFrom (0, (int) decoded, in, (int) n);
        else if (channels == 2)
        {
            auto* left = out.getWritePointer (0, (int) decoded);
            auto* right = out.getWritePointer (1, (int) decoded);
            for (sf_count_t i = 0; i < n; ++i)
            {
                left[i] = in[2 * i];
                right[i] = in[2 * i + 1];
            }
        }
        else
        {
            // Every channel counts: music may live in any of them.
            auto* mono = out.getWritePointer (0, (int) decoded);
            const float gain = 1.0f / (float) channels;
            for (sf_count_t i = 0; i < n; ++i)
            {
                float sum = 0.0f;
                for (int ch = 0; ch < channels; ++ch)
                    sum += in[i * channels + ch];
                mono[i] = sum * gain;
            }
        }
        decoded += n;
    }

    if (decoded == 0)
    {
        error = "the file holds no audio";
        return std::nullopt;
    }
    out.setSize (outChannels, (int) decoded, true, false, true);

    // Non-finite samples (a float file can hold them) would poison every result: they count as silence.
    for (int ch = 0; ch < outChannels; ++ch)
        for (auto* s = out.getWritePointer (ch), *end = s + decoded; s != end; ++s)
            if (! std::isfinite (*s))
                *s = 0.0f;

    const double seconds = (double) decoded / info.samplerate;
    if (decoded >= limit)
        audio.warnings.add ("only the first " + durationText (seconds) + " are analysed");
    else if (info.frames > decoded && info.frames != SF_COUNT_MAX)
        audio.warnings.add ("the file holds " + durationText (seconds) + " of audio, its header claims "
                            + durationText ((double) info.frames / info.samplerate) + ": cut short or damaged");
    else if (headerPromisedMore (file))
        audio.warnings.add ("the file holds " + durationText (seconds) + " of audio, less than its header claims: cut short or damaged");

    return audio;
}

std::optional<DecodedAudio> readAudioFile (const juce::String& path, juce::String& error)
{
    const bool standardInput = path == "-";
    std::FILE* in = standardInput ? stdin : std::fopen (path.toRawUTF8(), "rb");
    if (in == nullptr)
    {
        error = juce::String (std::strerror (errno)).toLowerCase();
        return std::nullopt;
    }

    // Read to the end rather than trusting a size: pipes and devices have none, and a file
    // may change while it is read. A regular file's size only makes room.
    std::vector<unsigned char> bytes;
    struct stat status {};
    if (fstat (fileno (in), &status) == 0 && S_ISREG (status.st_mode))
        bytes.reserve ((size_t) status.st_size + 1);

    std::size_t used = 0;
    while (true)
    {
        if (bytes.size() - used < (1 << 16))
            bytes.resize (juce::jmax<std::size_t> (bytes.capacity(), used + (1 << 16)));
        const auto n = std::fread (bytes.data() + used, 1, bytes.size() - used, in);
        used += n;
        if (n == 0)
            break;
    }
    bytes.resize (used);
    const bool failed = std::ferror (in) != 0;
    const int readErrno = errno;
    if (! standardInput)
        std::fclose (in);

    if (failed)
    {
        error = "cannot read: " + juce::String (std::strerror (readErrno));
        return std::nullopt;
    }
    return decodeAudio (bytes.data(), bytes.size(), error);
}

} // namespace ardix::analyse
