#pragma once

#include <atomic>

namespace merok
{

/** What the key processor shows: its key, chord, confidence, tuning and input peak, and the
    beat module's state. A plain copy, for whoever reads them. */
struct KeyResults
{
    float inputPeak = 0.0f;
    int keyCode = -1;        // tonic, +12 when minor; -1 while no key is known
    int chordCode = -1;      // -1 while no chord sounds
    float keyConfidence = 0.0f;
    float tuningCents = 0.0f;
    bool beatActive = false;   // a controller has the beat module on
    float beatHighPassHz = 20.0f;
    float beatLowPassHz = 20000.0f;
};

/** The results as last published: written by the audio thread once per block, read from any
    thread without waiting. Each value stands on its own, so a reader may see the key of one
    block beside the chord of the next. */
class PublishedResults
{
public:
    /** [any thread] */
    KeyResults read() const noexcept
    {
        KeyResults r;
        r.inputPeak = inputPeak();
        r.keyCode = keyCode.load (std::memory_order_relaxed);
        r.chordCode = chordCode();
        r.keyConfidence = keyConfidence.load (std::memory_order_relaxed);
        r.tuningCents = tuningCents.load (std::memory_order_relaxed);
        r.beatActive = beatModuleActive();
        r.beatHighPassHz = beatHighPassHz.load (std::memory_order_relaxed);
        r.beatLowPassHz = beatLowPassHz.load (std::memory_order_relaxed);
        return r;
    }

    float inputPeak() const noexcept { return peak.load (std::memory_order_relaxed); }
    int chordCode() const noexcept { return chord.load (std::memory_order_relaxed); }
    bool beatModuleActive() const noexcept { return beatActive.load (std::memory_order_relaxed); }

    // [audio thread]
    void publishKey (int code, float confidence, float cents) noexcept
    {
        keyCode.store (code, std::memory_order_relaxed);
        keyConfidence.store (confidence, std::memory_order_relaxed);
        tuningCents.store (cents, std::memory_order_relaxed);
    }

    void publishChord (int code) noexcept { chord.store (code, std::memory_order_relaxed); }
    void publishInputPeak (float newPeak) noexcept { peak.store (newPeak, std::memory_order_relaxed); }

    void publishBeat (bool active, float highPassHz, float lowPassHz) noexcept
    {
        beatActive.store (active, std::memory_order_relaxed);
        beatHighPassHz.store (highPassHz, std::memory_order_relaxed);
        beatLowPassHz.store (lowPassHz, std::memory_order_relaxed);
    }

    /** Shows `shown` as if it had been heard: for previews and pictures of the panel with no
        audio running. A block processed afterwards publishes over it. [message thread] */
    void showForPreview (const KeyResults& shown) noexcept
    {
        publishInputPeak (shown.inputPeak);
        publishKey (shown.keyCode, shown.keyConfidence, shown.tuningCents);
        publishChord (shown.chordCode);
        publishBeat (shown.beatActive, shown.beatHighPassHz, shown.beatLowPassHz);
    }

private:
    std::atomic<float> peak { 0.0f };
    std::atomic<int> keyCode { -1 };
    std::atomic<int> chord { -1 };
    std::atomic<float> keyConfidence { 0.0f };
    std::atomic<float> tuningCents { 0.0f };
    std::atomic<bool> beatActive { false };
    std::atomic<float> beatHighPassHz { 20.0f };
    std::atomic<float> beatLowPassHz { 20000.0f };

    static_assert (std::atomic<float>::is_always_lock_free && std::atomic<int>::is_always_lock_free
                   && std::atomic<bool>::is_always_lock_free);
};

} // namespace merok
