#include "Mp4Audio.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace ardix::analyse
{

struct Mp4Audio::State
{
    int fd = -1;
    juce::int64 position = 0;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;   // only converts the sample format: the rate stays
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int track = -1;
    int channelCount = 0;
    bool ended = false;
    juce::String error;
    std::vector<float> pending;        // decoded frames not handed out yet, interleaved
    std::size_t pendingStart = 0;

    ~State()
    {
        av_frame_free (&frame);
        av_packet_free (&packet);
        swr_free (&resampler);
        avcodec_free_context (&codec);
        avformat_close_input (&format);
        if (io != nullptr)
            av_freep (&io->buffer);
        avio_context_free (&io);
    }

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
        while (! ended)
        {
            const int received = avcodec_receive_frame (codec, frame);
            if (received == 0)
            {
                const int count = frame->nb_samples;
                pending.erase (pending.begin(), pending.begin() + (std::ptrdiff_t) pendingStart);
                pendingStart = 0;
                const auto used = pending.size();
                pending.resize (used + (std::size_t) count * (std::size_t) channelCount);
                auto* out = reinterpret_cast<uint8_t*> (pending.data() + used);
                const int converted = swr_convert (resampler, &out, count, const_cast<const uint8_t**> (frame->extended_data), count);
                pending.resize (used + (std::size_t) std::max (0, converted) * (std::size_t) channelCount);
                av_frame_unref (frame);
                if (converted < 0)
                {
                    error = "cannot convert the decoded audio";
                    ended = true;
                    return false;
                }
                return true;
            }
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
            while ((got = av_read_frame (format, packet)) >= 0 && packet->stream_index != track)
                av_packet_unref (packet);
            const int sent = avcodec_send_packet (codec, got >= 0 ? packet : nullptr);
            av_packet_unref (packet);
            if (got < 0 && got != AVERROR_EOF)
                error = "cannot read: the file is cut short or damaged";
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

bool Mp4Audio::looksLikeMp4 (const void* firstBytes, std::size_t size)
{
    return size >= 8 && std::memcmp (static_cast<const char*> (firstBytes) + 4, "ftyp", 4) == 0;
}

Mp4Audio::Mp4Audio (std::unique_ptr<State> s) : state (std::move (s)) {}
Mp4Audio::~Mp4Audio() = default;

std::unique_ptr<Mp4Audio> Mp4Audio::open (int fd, juce::String& error)
{
    av_log_set_level (AV_LOG_QUIET);   // our own lines say what went wrong

    auto s = std::make_unique<State>();
    s->fd = fd;
    constexpr int bufferSize = 1 << 16;
    auto* buffer = static_cast<unsigned char*> (av_malloc (bufferSize));
    s->io = avio_alloc_context (buffer, bufferSize, 0, s.get(), State::readBytes, nullptr, State::seekBytes);
    s->format = avformat_alloc_context();
    if (buffer == nullptr || s->io == nullptr || s->format == nullptr)
    {
        if (s->io == nullptr)
            av_free (buffer);
        error = "out of memory";
        return nullptr;
    }
    s->format->pb = s->io;
    s->format->flags |= AVFMT_FLAG_CUSTOM_IO;

    // The MP4 demuxer alone: no probing of other formats from untrusted bytes.
    if (avformat_open_input (&s->format, nullptr, av_find_input_format ("mp4"), nullptr) < 0)
    {
        error = "not an MP4 file that can be read";
        return nullptr;
    }
    if (avformat_find_stream_info (s->format, nullptr) < 0
        || (s->track = av_find_best_stream (s->format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0)) < 0)
    {
        error = "the MP4 file holds no audio track";
        return nullptr;
    }

    const auto* parameters = s->format->streams[s->track]->codecpar;
    const auto* decoder = avcodec_find_decoder (parameters->codec_id);
    s->codec = decoder != nullptr ? avcodec_alloc_context3 (decoder) : nullptr;
    if (s->codec == nullptr || avcodec_parameters_to_context (s->codec, parameters) < 0
        || avcodec_open2 (s->codec, decoder, nullptr) < 0)
    {
        error = "the MP4 file's audio cannot be decoded (" + juce::String (avcodec_get_name (parameters->codec_id)) + ")";
        return nullptr;
    }

    s->channelCount = s->codec->ch_layout.nb_channels;
    if (s->channelCount < 1 || s->codec->sample_rate < 1
        || swr_alloc_set_opts2 (&s->resampler, &s->codec->ch_layout, AV_SAMPLE_FMT_FLT, s->codec->sample_rate,
                                &s->codec->ch_layout, s->codec->sample_fmt, s->codec->sample_rate, 0, nullptr) < 0
        || swr_init (s->resampler) < 0)
    {
        error = "the MP4 file's audio cannot be decoded";
        return nullptr;
    }

    s->packet = av_packet_alloc();
    s->frame = av_frame_alloc();
    if (s->packet == nullptr || s->frame == nullptr)
    {
        error = "out of memory";
        return nullptr;
    }
    return std::unique_ptr<Mp4Audio> (new Mp4Audio (std::move (s)));
}

int Mp4Audio::sampleRate() const noexcept { return state->codec->sample_rate; }
int Mp4Audio::channels() const noexcept   { return state->channelCount; }

juce::int64 Mp4Audio::declaredFrames() const noexcept
{
    const auto* stream = state->format->streams[state->track];
    if (stream->duration <= 0)
        return 0;
    return av_rescale_q (stream->duration, stream->time_base, AVRational { 1, state->codec->sample_rate });
}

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
            continue;
        }
        const auto n = std::min (available, maxFrames - done);
        const auto values = (std::size_t) n * (std::size_t) s.channelCount;
        std::copy_n (s.pending.data() + s.pendingStart, values, interleaved + done * s.channelCount);
        s.pendingStart += values;
        done += n;
    }
    return done;
}

juce::String Mp4Audio::readError() const { return state->error; }

} // namespace ardix::analyse
