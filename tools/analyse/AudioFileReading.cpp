#include "AudioFileReading.h"

#include "Mp4Audio.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ardix::analyse
{

/** The file as libsndfile's virtual file: a regular file (standard input too, when it is one) is
    read where libsndfile asks; a pipe or a device is read as a stream, in bounded memory: its
    first bytes stay at hand for the headers that libsndfile reads again, and the last few
    megabytes for its short steps back. Either way libsndfile never sees more than there is. */
struct AudioDecoder::Bytes
{
    const unsigned char* memory = nullptr;   // the whole file in memory, or
    int fd = -1;                              // a regular file, read as asked, or a stream
    bool ownsFd = false;
    sf_count_t start = 0;                     // where the file begins in fd (standard input may be past 0)
    sf_count_t size = 0;
    sf_count_t position = 0;
    int readErrno = 0;

    // A stream: its first bytes, and a window of the latest ones.
    static constexpr std::size_t headBytes = 1 << 20, windowBytes = 4 << 20, readBytes = 1 << 16;
    bool streaming = false;
    bool streamEnded = false;
    std::vector<unsigned char> head;
    std::vector<unsigned char> window;
    sf_count_t windowStart = 0;               // stream offset of window[0]

    ~Bytes()
    {
        if (ownsFd)
            ::close (fd);
    }

    void streamFrom (int from)
    {
        fd = from;
        streaming = true;
        size = std::numeric_limits<sf_count_t>::max() / 2;   // unknown until it ends
        head.reserve (headBytes);
        window.reserve (2 * windowBytes + readBytes);
    }

    sf_count_t streamed() const { return windowStart + (sf_count_t) window.size(); }

    /** Reads the next bytes of the stream; false at its end or on an error. */
    bool fetch()
    {
        if (streamEnded)
            return false;

        if (window.size() > 2 * windowBytes)   // keeps the latest windowBytes, a copy per windowBytes read
        {
            const auto dropped = window.size() - windowBytes;
            window.erase (window.begin(), window.begin() + (long) dropped);
            windowStart += (sf_count_t) dropped;
        }

        const auto used = window.size();
        window.resize (used + readBytes);
        ssize_t n;
        do
            n = ::read (fd, window.data() + used, readBytes);
        while (n < 0 && errno == EINTR);

        window.resize (used + (std::size_t) std::max<ssize_t> (n, 0));
        if (n < 0)
            readErrno = errno;
        if (n <= 0)
        {
            streamEnded = true;
            size = streamed();
            return false;
        }

        if (head.size() < headBytes)
        {
            const auto from = (std::size_t) std::max<sf_count_t> (0, (sf_count_t) head.size() - windowStart);
            const auto take = std::min (headBytes - head.size(), window.size() - from);
            head.insert (head.end(), window.begin() + (long) from, window.begin() + (long) (from + take));
        }
        return true;
    }

    /** Copies up to `count` stream bytes from `position`; fewer at the end, or where libsndfile
        steps back further than what is kept (then it sees a read error). */
    sf_count_t readStream (unsigned char* destination, sf_count_t count)
    {
        sf_count_t done = 0;
        while (done < count)
        {
            const auto at = position + done;
            if (at < (sf_count_t) head.size())
            {
                const auto n = std::min (count - done, (sf_count_t) head.size() - at);
                std::memcpy (destination + done, head.data() + at, (size_t) n);
                done += n;
            }
            else if (at >= windowStart && at < streamed())
            {
                const auto n = std::min (count - done, streamed() - at);
                std::memcpy (destination + done, window.data() + (at - windowStart), (size_t) n);
                done += n;
            }
            else if (at < windowStart)
            {
                readErrno = ESPIPE;
                break;
            }
            else if (at - streamed() > (sf_count_t) windowBytes)
                break;   // a look far ahead (past the audio, for chunks after it) finds nothing, and costs nothing
            else if (! fetch())
                break;
        }
        return done;
    }

    static Bytes& of (void* user) { return *static_cast<Bytes*> (user); }

    static sf_count_t length (void* user) { return of (user).size; }

    static sf_count_t seek (sf_count_t offset, int whence, void* user)
    {
        auto& f = of (user);
        if (whence == SEEK_END && f.streaming && ! f.streamEnded)
            return -1;   // the end of a stream is not known before it comes
        const sf_count_t base = whence == SEEK_CUR ? f.position : whence == SEEK_END ? f.size : 0;
        if ((offset > 0 && base > f.size - offset) || base + offset < 0)
            return -1;
        f.position = base + offset;
        return f.position;
    }

    static sf_count_t read (void* destination, sf_count_t count, void* user)
    {
        auto& f = of (user);
        const auto wanted = juce::jlimit<sf_count_t> (0, f.size - f.position, count);
        sf_count_t done = 0;

        if (f.memory != nullptr)
        {
            if (wanted > 0)
                std::memcpy (destination, f.memory + f.position, (size_t) wanted);
            done = wanted;
        }
        else if (f.streaming)
            done = f.readStream (static_cast<unsigned char*> (destination), wanted);
        else
        {
            // A file cut short while it is read simply ends early.
            while (done < wanted)
            {
                const auto n = ::pread (f.fd, static_cast<char*> (destination) + done, (size_t) (wanted - done), f.start + f.position + done);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    f.readErrno = errno;
                if (n <= 0)
                    break;
                done += n;
            }
        }

        f.position += done;
        return done;
    }

    static sf_count_t write (const void*, sf_count_t, void*) { return 0; }
    static sf_count_t tell (void* user) { return of (user).position; }
};

struct AudioDecoder::Stream
{
    Bytes bytes;
    SNDFILE* file = nullptr;
    std::unique_ptr<Mp4Audio> mp4;   // an MP4 file is decoded by FFmpeg's libraries instead
    SF_INFO info {};
    sf_count_t decoded = 0;
    sf_count_t limit = 0;
    std::vector<float> interleaved;

    ~Stream()
    {
        if (file != nullptr)
            sf_close (file);
    }
};

namespace
{
    juce::String durationText (double seconds) { return juce::String (seconds, 1) + " s"; }

    juce::String errnoText (int error) { return juce::String (std::strerror (error)); }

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

    std::uint32_t littleEndian32 (const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((std::uint32_t) p[3] << 24); }
    std::uint32_t bigEndian32 (const unsigned char* p)    { return ((std::uint32_t) p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

    /** Whether a WAV or AIFF header holds the sizes a writer puts when it cannot know them yet
        (writing to a pipe: ffmpeg's 0xFFFFFFFF and 0, sox's 0x7F000000): no damage, the audio
        simply goes on to the end of the stream. */
    bool placeholderSizes (const unsigned char* head, std::size_t size)
    {
        const auto isPlaceholder = [] (std::uint32_t bytes) { return bytes == 0 || bytes >= 0x7f000000u; };
        const bool wav = size >= 12 && std::memcmp (head, "RIFF", 4) == 0 && std::memcmp (head + 8, "WAVE", 4) == 0;
        const bool aiff = size >= 12 && std::memcmp (head, "FORM", 4) == 0;
        if (! wav && ! aiff)
            return false;

        for (std::size_t at = 12; at + 8 <= size;)
        {
            const auto* chunk = head + at;
            const auto length = wav ? littleEndian32 (chunk + 4) : bigEndian32 (chunk + 4);
            if (wav && std::memcmp (chunk, "data", 4) == 0)
                return isPlaceholder (length);
            if (aiff && std::memcmp (chunk, "SSND", 4) == 0)
                return isPlaceholder (length);
            if (aiff && std::memcmp (chunk, "COMM", 4) == 0 && at + 14 <= size)
            {
                const auto frames = bigEndian32 (chunk + 10);
                if (frames == 0 || frames == 0xffffffffu)
                    return true;
            }
            if (length > size)
                return false;
            at += 8 + length + (length & 1);
        }
        return false;
    }

    /** A float file can hold infinities and NaNs: they would poison every result, and count as silence. */
    float finiteOrSilence (float x) noexcept
    {
        return std::abs (x) <= FLT_MAX ? x : 0.0f;
    }
}

AudioDecoder::AudioDecoder (std::unique_ptr<Stream> s) : stream (std::move (s)) {}
AudioDecoder::~AudioDecoder() = default;

std::unique_ptr<AudioDecoder> AudioDecoder::open (std::unique_ptr<Stream> s, juce::String& error)
{
    // MP4 (M4A) is no format of libsndfile's; its demuxer seeks, so only a file is read that way.
    unsigned char first[12] {};
    const bool seekable = s->bytes.memory == nullptr && ! s->bytes.streaming;
    if (seekable && ::pread (s->bytes.fd, first, sizeof (first), s->bytes.start) == (ssize_t) sizeof (first)
        && s->bytes.start == 0 && Mp4Audio::looksLikeMp4 (first, sizeof (first)))
    {
        s->mp4 = Mp4Audio::open (s->bytes.fd, error);
        if (s->mp4 == nullptr)
            return nullptr;
        s->info.samplerate = s->mp4->sampleRate();
        s->info.channels = s->mp4->channels();
        s->info.frames = 0;   // the track's duration counts the encoder's priming: no measure of damage
    }
    else
    {
        SF_VIRTUAL_IO io { Bytes::length, Bytes::seek, Bytes::read, Bytes::write, Bytes::tell };
        s->file = sf_open_virtual (&io, SFM_READ, &s->info, &s->bytes);
    }

    if (s->file == nullptr && s->mp4 == nullptr)
    {
        const auto& head = s->bytes.head;
        error = s->bytes.readErrno != 0 ? "cannot read: " + errnoText (s->bytes.readErrno)
              : s->bytes.size == 0      ? juce::String ("the file is empty")
              : Mp4Audio::looksLikeMp4 (head.data(), head.size()) ? juce::String ("an MP4 file is read from a file, not from a stream")
                                        : juce::String ("not an audio file that can be read");
        return nullptr;
    }

    const auto& info = s->info;
    if (info.channels < 1 || info.channels > 1024 || info.samplerate < 1000 || info.samplerate > 768000)
    {
        error = "unusable audio (" + juce::String (info.channels) + " channels at " + juce::String (info.samplerate) + " Hz)";
        return nullptr;
    }

    s->limit = (sf_count_t) (longestDecodedSeconds * info.samplerate);
    return std::unique_ptr<AudioDecoder> (new AudioDecoder (std::move (s)));
}

std::unique_ptr<AudioDecoder> AudioDecoder::openBytes (const void* data, std::size_t size, juce::String& error)
{
    auto s = std::make_unique<Stream>();
    s->bytes.memory = static_cast<const unsigned char*> (data);
    s->bytes.size = (sf_count_t) size;
    return open (std::move (s), error);
}

std::unique_ptr<AudioDecoder> AudioDecoder::openFile (const std::string& path, juce::String& error)
{
    const bool standardInput = path == "-";
    const int fd = standardInput ? STDIN_FILENO : ::open (path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        error = errnoText (errno).toLowerCase();
        return nullptr;
    }

    auto s = std::make_unique<Stream>();
    auto& bytes = s->bytes;
    bytes.fd = fd;
    bytes.ownsFd = ! standardInput;

    // A regular file's size is known: it is read as libsndfile goes (standard input from where
    // it stands). Pipes and devices have none, and may be endless: they are read as streams.
    struct stat status {};
    const auto start = standardInput ? ::lseek (fd, 0, SEEK_CUR) : 0;
    if (fstat (fd, &status) == 0 && S_ISREG (status.st_mode) && start >= 0 && start <= status.st_size)
    {
        bytes.start = (sf_count_t) start;
        bytes.size = (sf_count_t) (status.st_size - start);
    }
    else
        bytes.streamFrom (fd);

    return open (std::move (s), error);
}

double AudioDecoder::sampleRate() const noexcept { return stream->info.samplerate; }
int AudioDecoder::fileChannels() const noexcept  { return stream->info.channels; }
int AudioDecoder::channels() const noexcept      { return stream->info.channels <= 2 ? stream->info.channels : 1; }
juce::int64 AudioDecoder::framesDecoded() const noexcept { return stream->decoded; }

bool AudioDecoder::read (juce::AudioBuffer<float>& piece, int maxFrames)
{
    auto& s = *stream;
    const int fileChannels = s.info.channels;
    const auto wanted = juce::jmin<sf_count_t> (maxFrames, s.limit - s.decoded);

    if (wanted > (sf_count_t) s.interleaved.size() / fileChannels)
        s.interleaved.resize ((size_t) wanted * (size_t) fileChannels);

    const auto n = wanted <= 0 ? 0
                 : s.mp4 != nullptr ? (sf_count_t) s.mp4->read (s.interleaved.data(), wanted)
                                    : sf_readf_float (s.file, s.interleaved.data(), wanted);
    piece.setSize (channels(), (int) juce::jmax<sf_count_t> (0, n), false, false, true);
    if (n <= 0)
        return false;

    const auto* in = s.interleaved.data();
    if (fileChannels == 1)
    {
        auto* mono = piece.getWritePointer (0);
        for (sf_count_t i = 0; i < n; ++i)
            mono[i] = finiteOrSilence (in[i]);
    }
    else if (fileChannels == 2)
    {
        auto* left = piece.getWritePointer (0);
        auto* right = piece.getWritePointer (1);
        for (sf_count_t i = 0; i < n; ++i)
        {
            left[i] = finiteOrSilence (in[2 * i]);
            right[i] = finiteOrSilence (in[2 * i + 1]);
        }
    }
    else
    {
        // Every channel counts: music may live in any of them.
        auto* mono = piece.getWritePointer (0);
        const float gain = 1.0f / (float) fileChannels;
        for (sf_count_t i = 0; i < n; ++i)
        {
            float sum = 0.0f;
            for (int ch = 0; ch < fileChannels; ++ch)
                sum += in[i * fileChannels + ch];
            mono[i] = finiteOrSilence (sum * gain);
        }
    }

    s.decoded += n;
    return true;
}

juce::String AudioDecoder::readError() const
{
    if (stream->mp4 != nullptr && stream->mp4->readError().isNotEmpty())
        return stream->mp4->readError();
    return stream->bytes.readErrno != 0 ? "cannot read: " + errnoText (stream->bytes.readErrno) : juce::String();
}

juce::StringArray AudioDecoder::warnings() const
{
    const auto& s = *stream;
    const double seconds = (double) s.decoded / s.info.samplerate;

    if (s.decoded >= s.limit)
        return { "only the first " + durationText (seconds) + " are analysed" };

    std::vector<unsigned char> head (s.bytes.streaming ? 0 : 1 << 16);
    if (s.bytes.memory != nullptr)
        head.assign (s.bytes.memory, s.bytes.memory + std::min<sf_count_t> (s.bytes.size, (sf_count_t) head.size()));
    else if (! s.bytes.streaming)
        head.resize ((std::size_t) std::max<ssize_t> (0, ::pread (s.bytes.fd, head.data(), head.size(), s.bytes.start)));
    const auto& first = s.bytes.streaming ? s.bytes.head : head;
    if (placeholderSizes (first.data(), first.size()))
        return {};

    if (s.info.frames > s.decoded && s.info.frames != SF_COUNT_MAX)
        return { "the file holds " + durationText (seconds) + " of audio, its header claims "
                 + durationText ((double) s.info.frames / s.info.samplerate) + ": cut short or damaged" };
    if (s.file != nullptr && headerPromisedMore (s.file))
        return { "the file holds " + durationText (seconds) + " of audio, less than its header claims: cut short or damaged" };
    return {};
}

namespace
{
    /** Every piece of the decoder's audio in one buffer. */
    std::optional<DecodedAudio> decodeWhole (std::unique_ptr<AudioDecoder> decoder, juce::String& error)
    {
        if (decoder == nullptr)
            return std::nullopt;

        DecodedAudio audio;
        audio.sampleRate = decoder->sampleRate();
        audio.fileChannels = decoder->fileChannels();

        std::vector<std::vector<float>> channels ((size_t) decoder->channels());
        juce::AudioBuffer<float> piece;
        while (decoder->read (piece, 1 << 16))
            for (size_t ch = 0; ch < channels.size(); ++ch)
                channels[ch].insert (channels[ch].end(), piece.getReadPointer ((int) ch), piece.getReadPointer ((int) ch) + piece.getNumSamples());

        audio.samples.setSize ((int) channels.size(), (int) decoder->framesDecoded());
        for (size_t ch = 0; ch < channels.size(); ++ch)
            audio.samples.copyFrom ((int) ch, 0, channels[ch].data(), (int) channels[ch].size());

        if (const auto why = decoder->readError(); why.isNotEmpty())
        {
            error = why;
            return std::nullopt;
        }
        if (decoder->framesDecoded() == 0)
        {
            error = "the file holds no audio";
            return std::nullopt;
        }
        audio.warnings = decoder->warnings();
        return audio;
    }
}

std::optional<DecodedAudio> decodeAudio (const void* bytes, std::size_t size, juce::String& error)
{
    return decodeWhole (AudioDecoder::openBytes (bytes, size, error), error);
}

std::optional<DecodedAudio> readAudioFile (const juce::String& path, juce::String& error)
{
    return decodeWhole (AudioDecoder::openFile (path, error), error);
}

} // namespace ardix::analyse
