#pragma once

#include "ChordDecimator.h"
#include "ChordDecision.h"
#include "ChordFold.h"
#include "RealFft.h"
#include "ThirdContext.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace merok::chords
{

/** Names the triad sounding now: one of the 12 major (codes 0..11) and 12 minor (12..23)
    triads, or none (-1).

    The input is low-pass filtered and decimated to about 11 kHz. Every 256 decimated samples
    (about 23 ms) the last 2048 (0.19 s) are windowed and transformed; the spectrum's peaks are
    folded into a chroma and a bass chroma, smoothed over the last few analyses, and the 24
    triads are scored against templates that hold their tones' overtones, with the bass as the
    root's evidence and the thirds of the last seconds as a small lean (ThirdContext), and a
    correction fitted to rendered band songs adds what the templates miss of real instruments
    (ChordCorrection). A note that has faded since the frame before counts less than one that
    has just started. A clear change is published after three analyses, one whose third is in
    doubt after five (ChordDecision); a suspended chord keeps the chord shown; an analysis in
    which no pitch class stands out (a drum hit) is passed over; silence, noise and lone tones
    clear the chord. A change shows about 0.2 s after it is played (`typicalDelayHops`).

    Threads: prepare [host thread, never during push]; push, pushBlock [audio thread: the whole
    analysis runs inside them, without allocation or lock]; currentChord may be read anywhere. */
class Tracker
{
public:
    Tracker() = default;

    void prepare (double newSampleRate);

    /** One input sample: the mean of the first two channels, or channel 0 alone. */
    void push (float x) noexcept { pushBlock (&x, 1); }

    /** A block of input samples; any partition of the same input gives the same chords after
        the same samples. */
    void pushBlock (const float* samples, int n) noexcept
    {
        decimator.push (samples, n, [this] (float y) { addDecimated (y); });
    }

    /** Whether prepare has built the analysis (the audio path does not feed it before). */
    bool isPrepared() const noexcept { return fft != nullptr; }

    double getDecimatedRate() const noexcept { return decimatedRate; }
    int getDecimation() const noexcept { return decimator.getFactor(); }

    static constexpr int fftOrder = 11;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int hopSize = 256;

    /** Hops by which a shown chord typically lags the music: the best constant shift between
        the chords shown and those played, measured on rendered band songs. */
    static constexpr double typicalDelayHops = 8.5;

    /** The chord code published by the last analysis that changed it (-1: none). [any thread] */
    int currentChord() const noexcept { return chord.load(); }

    /** What an analysis that scored the triads worked from, for fitting the score correction
        (tests/eval/ChordFeatures.cpp): the folds after smoothing, and the scores before the
        correction. */
    struct ScoredAnalysis
    {
        long index;   // analyses since prepare, from 1: it ends index * hopSize decimated samples in
        const std::array<float, 12>& chroma;
        const std::array<float, 12>& bass;
        const std::array<float, 12>& upper;
        const std::array<float, 24>& scores;
    };
    using AnalysisObserver = void (*) (void* context, const ScoredAnalysis&) noexcept;

    /** Calls `observer` with every analysis that scores the triads, on the thread that pushes the
        audio; nullptr stops it. [not while push runs] */
    void observeAnalyses (AnalysisObserver observer, void* context) noexcept
    {
        analysisObserver = observer;
        observerContext = context;
    }

private:
    void addDecimated (float y) noexcept
    {
        ring[(size_t) writePos] = y;
        writePos = (writePos + 1) & (fftSize - 1);
        if (++hopCount == hopSize)
        {
            hopCount = 0;
            analyse();
        }
    }

    void analyse() noexcept;
    void publish (int changed) noexcept;

    std::atomic<int> chord { -1 };
    static_assert (std::atomic<int>::is_always_lock_free);

    double sampleRate = 44100.0;
    double decimatedRate = 11025.0;
    ChordDecimator decimator;
    std::unique_ptr<RealFft> fft;
    std::vector<float> window;
    std::vector<float> ring;         // the last fftSize decimated samples, written at writePos
    std::vector<float> magnitudes;   // of the bins the fold reads
    int writePos = 0;
    int hopCount = 0;
    std::array<float, 12> smoothedChroma {};   // the folds so far, the newest weighing most
    std::array<float, 12> smoothedBass {};
    std::array<float, 12> smoothedUpper {};   // at most 1
    bool smoothedIsEmpty = true;   // since the start or the last silence
    static constexpr int hopsPerFrame = fftSize / hopSize;
    std::array<NotePeaks, hopsPerFrame> recentPeaks {};   // of the last analyses, since the last silence
    int oldestPeaks = 0;
    ThirdContext thirds;
    ChordDecision decision;
    long analyses = 0;
    AnalysisObserver analysisObserver = nullptr;
    void* observerContext = nullptr;
};

/** The likeness of a chroma (unit length) to each triad's template, by chord code: its three
    tones, and weaker the fifth and the major third above each, where their 3rd and 5th harmonics
    sound. Worked out once per analysis for the scores and the test for a suspended chord. */
std::array<float, 24> triadLikenesses (const std::array<float, 12>& chroma) noexcept;

/** The 24 triad scores of a chroma (unit length) with its `likenesses`, a bass chroma (summing
    to 1 or 0) and the chroma above the bass (its largest 1, or all 0), by chord code: the
    likeness, less a tenth of the other third (for a minor chord, of what the major third has
    beyond the root's 5th harmonic, taken as half the root), plus a quarter of the bass on the
    root and a tenth on the other tones; the bass's strongest pitch class on the third or the
    fifth gains another tenth times how strongly the root sounds above the bass. */
std::array<float, 24> scoreTriads (const std::array<float, 24>& likenesses, const std::array<float, 12>& chroma,
                                   const std::array<float, 12>& bass, const std::array<float, 12>& upper) noexcept;

/** Whether the chroma holds the chord `code` at all: a second of its tones at least a fifth as
    strong as the strongest (a lone tone with its octaves is no chord), and its tones on average
    twice as strong as the other nine (noise is as strong everywhere). */
bool soundsLikeChord (int code, const std::array<float, 12>& chroma) noexcept;

/** Whether the chroma (unit length) sounds more like a suspended chord (a root with its fourth
    and fifth; a sus2 chord is the sus4 chord of its fifth) than like any triad (its
    `likenesses`), by 0.04. A suspended chord is none of the 24 triads: naming one there, the
    chord it suspends or another, would only flicker until the suspension resolves, so the chord
    shown stays. */
bool soundsSuspended (const std::array<float, 12>& chroma, const std::array<float, 24>& likenesses) noexcept;

} // namespace merok::chords
