/*
 * Decodes the audio track of an MP4 file to interleaved floats through FFmpeg, whose libraries are
 * loaded at run time. Mp4Audio::open loads them, connects the demuxer to a file descriptor through
 * two callbacks, and prepares decoder and sample converter in a State. read() then copies samples
 * out of State's `pending` buffer and calls decodeMore whenever it is empty; that pulls packets
 * through demuxer, decoder and converter. Every FFmpeg call goes through ffmpeg(), which may be
 * used only after Ffmpeg::get() has returned non-null.
 */
#include "Mp4Audio.h"

// FFmpeg's headers are plain C and declare no C linkage for C++ themselves.
extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>
#include <vector>

namespace ardix::analyse
{

namespace
{
    // FFmpeg's libraries bring some hundred more with them (codecs, GPU and network libraries)
    // whose loading and relocation cost a tenth of a second at every start of the analyser:
    // they are opened only when the first MP4 file is met.
#define ARDIX_FFMPEG_FUNCTIONS(X) \
    X (avutil, av_frame_free) \
    X (avutil, av_frame_unref) \
    X (avutil, av_frame_alloc) \
    X (avutil, av_freep) \
    X (avutil, av_free) \
    X (avutil, av_malloc) \
    X (avutil, av_log_set_level) \
    X (avutil, av_rescale_q) \
    X (avcodec, av_packet_free) \
    X (avcodec, av_packet_unref) \
    X (avcodec, av_packet_alloc) \
    X (avcodec, avcodec_free_context) \
    X (avcodec, avcodec_receive_frame) \
    X (avcodec, avcodec_send_packet) \
    X (avcodec, avcodec_find_decoder) \
    X (avcodec, avcodec_alloc_context3) \
    X (avcodec, avcodec_parameters_to_context) \
    X (avcodec, avcodec_open2) \
    X (avcodec, avcodec_get_name) \
    X (avformat, avformat_close_input) \
    X (avformat, avio_context_free) \
    X (avformat, av_read_frame) \
    X (avformat, avio_alloc_context) \
    X (avformat, avformat_alloc_context) \
    X (avformat, avformat_open_input) \
    X (avformat, av_find_input_format) \
    X (avformat, avformat_find_stream_info) \
    X (avformat, av_find_best_stream) \
    X (swresample, swr_free) \
    X (swresample, swr_convert) \
    X (swresample, swr_alloc_set_opts2) \
    X (swresample, swr_init)

    /** The FFmpeg functions this file calls, from the libraries of the major versions it was
        built against, opened on first use. [any thread] */
    struct Ffmpeg
    {
// Makes one member per entry, named after the function and typed from its header declaration:
// av_free becomes a pointer with the type of &::av_free. A function that is not in the table
// cannot be called through ffmpeg().
#define ARDIX_FFMPEG_POINTER(library, name) decltype (&::name) name = nullptr;
        ARDIX_FFMPEG_FUNCTIONS (ARDIX_FFMPEG_POINTER)
#undef ARDIX_FFMPEG_POINTER

        /** The loaded functions, or nullptr when a library or a function is missing. */
        static const Ffmpeg* get()
        {
            // The static is initialised once, even with several threads arriving together. A
            // failed load is remembered too: later calls return nullptr without trying again.
            static const std::unique_ptr<const Ffmpeg> loaded = load();
            return loaded.get();
        }

    private:
        static std::unique_ptr<const Ffmpeg> load()
        {
            const auto open = [] (const char* name, int major)
            {
                // The major version is part of the file name, so only a library with the binary
                // interface of the headers used here is accepted. RTLD_NOW resolves all symbols at
                // once: an incomplete library fails here and not in the middle of decoding.
                return ::dlopen ((juce::String ("lib") + name + ".so." + juce::String (major)).toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
            };
            // These four variables must be named like the first column of the function table,
            // because the lookup macro uses that column as the handle.
            void* const avutil = open ("avutil", LIBAVUTIL_VERSION_MAJOR);
            void* const avcodec = open ("avcodec", LIBAVCODEC_VERSION_MAJOR);
            void* const avformat = open ("avformat", LIBAVFORMAT_VERSION_MAJOR);
            void* const swresample = open ("swresample", LIBSWRESAMPLE_VERSION_MAJOR);
            if (avutil == nullptr || avcodec == nullptr || avformat == nullptr || swresample == nullptr)
                return nullptr;   // the handles stay open: the process ends soon enough

            auto f = std::make_unique<Ffmpeg>();
            bool complete = true;
// For X (avcodec, av_packet_free) this looks "av_packet_free" up in the handle avcodec. One
// missing function clears `complete` for good, so the table is handed out whole or not at all.
#define ARDIX_FFMPEG_LOOKUP(library, name) \
    f->name = reinterpret_cast<decltype (&::name)> (::dlsym (library, #name)); \
    complete = complete && f->name != nullptr;
            ARDIX_FFMPEG_FUNCTIONS (ARDIX_FFMPEG_LOOKUP)
#undef ARDIX_FFMPEG_LOOKUP
            return complete ? std::move (f) : nullptr;
        }
    };

    /** The functions, once Mp4Audio::open has found them. */
    const Ffmpeg& ffmpeg() noexcept { return *Ffmpeg::get(); }
}

// All that one open file needs. Its address is given to FFmpeg as the callbacks' user pointer, so
// a State must stay where it was allocated; moving the unique_ptr that holds it is fine.
struct Mp4Audio::State
{
    // Borrowed: it is not closed here, so the caller keeps it open as long as the Mp4Audio lives.
    int fd = -1;
    // The read offset, kept here and not in the descriptor, whose own offset seekBytes moves to
    // find the size.
    juce::int64 position = 0;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;   // only converts the sample format: the rate stays
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int track = -1;
    int channelCount = 0;
    // Once set, decodeMore returns false without calling the decoder again.
    bool ended = false;
    juce::String error;
    std::vector<float> pending;        // decoded frames not handed out yet, interleaved
    // Counts floats, not frames. What lies before it in `pending` was handed out and is dropped at
    // the next decode.
    std::size_t pendingStart = 0;

    // Also runs for a State that open gave up half-way: these functions accept pointers that are
    // still null. The format is closed before the io it reads through. The buffer is freed by way
    // of io->buffer, since FFmpeg may have replaced the one it was given.
    ~State()
    {
        ffmpeg().av_frame_free (&frame);
        ffmpeg().av_packet_free (&packet);
        ffmpeg().swr_free (&resampler);
        ffmpeg().avcodec_free_context (&codec);
        ffmpeg().avformat_close_input (&format);
        if (io != nullptr)
            ffmpeg().av_freep (&io->buffer);
        ffmpeg().avio_context_free (&io);
    }

    // FFmpeg's read callback. It may return fewer bytes than asked; the end must be reported as
    // AVERROR_EOF, not as 0. A read interrupted by a signal is repeated.
    static int readBytes (void* user, uint8_t* destination, int size)
    {
        auto& s = *static_cast<State*> (user);
        ssize_t n;
        do
            n = ::pread (s.fd, destination, (size_t) size, (off_t) s.position);
        while (n < 0 && errno == EINTR);
        if (n < 0)
            return AVERROR (errno);
        if (n == 0)
            return AVERROR_EOF;
        s.position += n;
        return (int) n;
    }

    // FFmpeg's seek callback. AVSEEK_SIZE asks for the file size and moves nothing; AVSEEK_FORCE
    // is only a hint and is masked off. In a file of 1000 bytes, SEEK_END with offset -8 sets the
    // position to 992. A target before the start is refused and leaves the position alone.
    static int64_t seekBytes (void* user, int64_t offset, int whence)
    {
        auto& s = *static_cast<State*> (user);
        const auto size = (juce::int64) ::lseek (s.fd, 0, SEEK_END);
        if ((whence & ~AVSEEK_FORCE) == AVSEEK_SIZE)
            return size;
        const auto base = (whence & ~AVSEEK_FORCE) == SEEK_CUR ? s.position : (whence & ~AVSEEK_FORCE) == SEEK_END ? size : 0;
        if (base + offset < 0)
            return -1;
        s.position = base + offset;
        return s.position;
    }

    /** Decodes the next frame into `pending`; false at the end or on an error. */
    bool decodeMore()
    {
        // Takes a finished frame first and feeds the decoder only when it asks for more, as one
        // packet may yield no frame or several.
        while (! ended)
        {
            const int received = ffmpeg().avcodec_receive_frame (codec, frame);
            if (received == 0)
            {
                const int count = frame->nb_samples;
                // Dropping the spent samples here keeps the buffer from growing with the length of
                // the file.
                pending.erase (pending.begin(), pending.begin() + (std::ptrdiff_t) pendingStart);
                pendingStart = 0;
                const auto used = pending.size();
                pending.resize (used + (std::size_t) count * (std::size_t) channelCount);
                auto* out = reinterpret_cast<uint8_t*> (pending.data() + used);
                // The output is interleaved, so one pointer is enough, while the input may have
                // one plane per channel. With equal rates, `count` frames of room suffice.
                const int converted = ffmpeg().swr_convert (resampler, &out, count, const_cast<const uint8_t**> (frame->extended_data), count);
                // Cut back to what was really converted, or to the old size on an error, so no
                // unwritten samples are handed out.
                pending.resize (used + (std::size_t) std::max (0, converted) * (std::size_t) channelCount);
                ffmpeg().av_frame_unref (frame);
                if (converted < 0)
                {
                    error = "cannot convert the decoded audio";
                    ended = true;
                    return false;
                }
                return true;
            }
            // Comes only after the null packet below, when the decoder has given out all it held.
            if (received == AVERROR_EOF)
            {
                ended = true;
                return false;
            }
            if (received != AVERROR (EAGAIN))
            {
                error = "cannot decode the audio";
                ended = true;
                return false;
            }

            // The decoder wants more: the next packet of our track, or the end (which drains it).
            int got;
            // Packets of other tracks, such as cover art or video, are released and skipped.
            while ((got = ffmpeg().av_read_frame (format, packet)) >= 0 && packet->stream_index != track)
                ffmpeg().av_packet_unref (packet);
            const int sent = ffmpeg().avcodec_send_packet (codec, got >= 0 ? packet : nullptr);
            ffmpeg().av_packet_unref (packet);
            // A read error is noted but does not stop the loop: the null packet has gone in, and
            // the frames still in the decoder are delivered first.
            if (got < 0 && got != AVERROR_EOF)
                error = "cannot read: the file is cut short or damaged";
            // A refused packet ends the decoding. A refusal of the null packet is passed over, as
            // the next receive shows where the decoder stands.
            if (sent < 0 && sent != AVERROR_EOF && got >= 0)
            {
                error = "cannot decode the audio";
                ended = true;
                return false;
            }
        }
        return false;
    }
};

// An MP4 file starts with a box: four bytes of size, then its type, here "ftyp". Fewer than eight
// bytes cannot hold both.
bool Mp4Audio::looksLikeMp4 (const void* firstBytes, std::size_t size)
{
    return size >= 8 && std::memcmp (static_cast<const char*> (firstBytes) + 4, "ftyp", 4) == 0;
}

Mp4Audio::Mp4Audio (std::unique_ptr<State> s) : state (std::move (s)) {}
// Defined here because destroying the unique_ptr needs the complete State.
Mp4Audio::~Mp4Audio() = default;

// Builds the State step by step. Each failure sets `error` and returns nullptr, and State's
// destructor frees what exists by then. The object returned has all its parts, so the other
// methods do not check them.
std::unique_ptr<Mp4Audio> Mp4Audio::open (int fd, juce::String& error)
{
    if (Ffmpeg::get() == nullptr)
    {
        error = "FFmpeg's libraries (libavformat " + juce::String (LIBAVFORMAT_VERSION_MAJOR) + ") are not installed";
        return nullptr;
    }
    // This setting holds for the whole process, not only for this file.
    ffmpeg().av_log_set_level (AV_LOG_QUIET);   // our own lines say what went wrong

    auto s = std::make_unique<State>();
    s->fd = fd;
    constexpr int bufferSize = 1 << 16;
    auto* buffer = static_cast<unsigned char*> (ffmpeg().av_malloc (bufferSize));
    // The 0 and the null callback make the context read-only. The context takes charge of the
    // buffer only if it is created.
    s->io = ffmpeg().avio_alloc_context (buffer, bufferSize, 0, s.get(), State::readBytes, nullptr, State::seekBytes);
    s->format = ffmpeg().avformat_alloc_context();
    if (buffer == nullptr || s->io == nullptr || s->format == nullptr)
    {
        // Without a context nobody else frees the buffer; with one, State's destructor does.
        if (s->io == nullptr)
            ffmpeg().av_free (buffer);
        error = "out of memory";
        return nullptr;
    }
    // Both must be set before the input is opened: FFmpeg then reads through our callbacks and
    // leaves the io context for State to free.
    s->format->pb = s->io;
    s->format->flags |= AVFMT_FLAG_CUSTOM_IO;

    // The MP4 demuxer alone: no probing of other formats from untrusted bytes.
    if (ffmpeg().avformat_open_input (&s->format, nullptr, ffmpeg().av_find_input_format ("mp4"), nullptr) < 0)
    {
        // On failure avformat_open_input has already freed the format and set the pointer to null,
        // so the destructor does not free it twice.
        error = "not an MP4 file that can be read";
        return nullptr;
    }
    // The streams are examined first, so that the best audio track can be chosen on what was
    // found. The result is an index into format->streams, negative when there is none.
    if (ffmpeg().avformat_find_stream_info (s->format, nullptr) < 0
        || (s->track = ffmpeg().av_find_best_stream (s->format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0)) < 0)
    {
        error = "the MP4 file holds no audio track";
        return nullptr;
    }

    const auto* parameters = s->format->streams[s->track]->codecpar;
    const auto* decoder = ffmpeg().avcodec_find_decoder (parameters->codec_id);
    s->codec = decoder != nullptr ? ffmpeg().avcodec_alloc_context3 (decoder) : nullptr;
    if (s->codec == nullptr || ffmpeg().avcodec_parameters_to_context (s->codec, parameters) < 0
        || ffmpeg().avcodec_open2 (s->codec, decoder, nullptr) < 0)
    {
        error = "the MP4 file's audio cannot be decoded (" + juce::String (ffmpeg().avcodec_get_name (parameters->codec_id)) + ")";
        return nullptr;
    }

    // The decoder's values are used, not the container's. Output and input differ only in sample
    // format, so frame counts stay equal through the converter.
    s->channelCount = s->codec->ch_layout.nb_channels;
    if (s->channelCount < 1 || s->codec->sample_rate < 1
        || ffmpeg().swr_alloc_set_opts2 (&s->resampler, &s->codec->ch_layout, AV_SAMPLE_FMT_FLT, s->codec->sample_rate,
                                         &s->codec->ch_layout, s->codec->sample_fmt, s->codec->sample_rate, 0, nullptr)
            < 0
        || ffmpeg().swr_init (s->resampler) < 0)
    {
        error = "the MP4 file's audio cannot be decoded";
        return nullptr;
    }

    s->packet = ffmpeg().av_packet_alloc();
    s->frame = ffmpeg().av_frame_alloc();
    if (s->packet == nullptr || s->frame == nullptr)
    {
        error = "out of memory";
        return nullptr;
    }
    return std::unique_ptr<Mp4Audio> (new Mp4Audio (std::move (s)));
}

int Mp4Audio::sampleRate() const noexcept { return state->codec->sample_rate; }
int Mp4Audio::channels() const noexcept   { return state->channelCount; }

// The length the container states, for use as an estimate, or 0 when it gives none. A duration of
// 10000 in units of 1/1000 s at 44100 Hz gives 441000 frames.
juce::int64 Mp4Audio::declaredFrames() const noexcept
{
    const auto* stream = state->format->streams[state->track];
    if (stream->duration <= 0)
        return 0;
    return ffmpeg().av_rescale_q (stream->duration, stream->time_base, AVRational { 1, state->codec->sample_rate });
}

// Returns fewer frames than asked only at the end or after an error; readError() tells which.
// `interleaved` needs room for maxFrames times channels() floats.
juce::int64 Mp4Audio::read (float* interleaved, juce::int64 maxFrames)
{
    auto& s = *state;
    juce::int64 done = 0;
    while (done < maxFrames)
    {
        const auto available = (juce::int64) ((s.pending.size() - s.pendingStart) / (std::size_t) s.channelCount);
        if (available == 0)
        {
            if (! s.decodeMore())
                break;
            // Back to the count, since a decoded frame may have added no samples.
            continue;
        }
        const auto n = std::min (available, maxFrames - done);
        const auto values = (std::size_t) n * (std::size_t) s.channelCount;
        std::copy_n (s.pending.data() + s.pendingStart, values, interleaved + done * s.channelCount);
        // With 2048 stereo floats pending, 1024 frames are available; a request for 1000 moves the
        // start to 2000 and leaves 24 for the next call.
        s.pendingStart += values;
        done += n;
    }
    return done;
}

// Empty as long as nothing went wrong. It is final only once read() has come up short, since more
// decoding can still set it.
juce::String Mp4Audio::readError() const { return state->error; }

} // namespace ardix::analyse
