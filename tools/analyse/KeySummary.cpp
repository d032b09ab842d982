#include "KeySummary.h"

#include <algorithm>
#include <array>

namespace ardix::analyse
{

namespace
{
    /** Readings in a row of one key, as shown. */
    std::vector<KeySegment> runsOf (const std::vector<Publication>& publications, double duration)
    {
        std::vector<KeySegment> runs;
        double start = 0.0;

        for (size_t i = 0; i < publications.size(); ++i)
        {
            const double end = i + 1 < publications.size() ? publications[i].time : duration;
            const int key = publications[i].keyCode;
            if (! runs.empty() && runs.back().keyCode == key)
                runs.back().end = end;
            else
                runs.push_back ({ start, end, key });
            start = end;
        }
        return runs;
    }

    void joinEqualNeighbours (std::vector<KeySegment>& segments)
    {
        for (size_t i = 1; i < segments.size();)
        {
            if (segments[i].keyCode == segments[i - 1].keyCode)
            {
                segments[i - 1].end = segments[i].end;
                segments.erase (segments.begin() + (std::ptrdiff_t) i);
            }
            else
                ++i;
        }
    }

    /** Passing readings go to a neighbour, shortest first. Between two stretches of one key they
        are part of it; between two different keys they go to the later one: the readings lag the
        music, so the new key began when the old one stopped being shown. */
    std::vector<KeySegment> keySegments (std::vector<KeySegment> segments)
    {
        while (segments.size() > 1)
        {
            auto shortest = std::min_element (segments.begin(), segments.end(), [] (const auto& a, const auto& b)
                                              { return a.end - a.start < b.end - b.start; });
            if (shortest->end - shortest->start >= shortestKeySegmentSeconds)
                break;

            const auto i = (size_t) (shortest - segments.begin());
            if (i + 1 < segments.size())
                segments[i + 1].start = segments[i].start;
            else
                segments[i - 1].end = segments[i].end;

            segments.erase (segments.begin() + (std::ptrdiff_t) i);
            joinEqualNeighbours (segments);
        }
        return segments;
    }
}

KeySummary summariseKeys (const std::vector<Publication>& publications, double duration)
{
    KeySummary summary;
    summary.duration = duration;
    if (publications.empty() || duration <= 0.0)
    {
        summary.segments.push_back ({ 0.0, juce::jmax (0.0, duration), -1 });
        return summary;
    }

    std::array<double, 24> seconds {}, confidenceSum {};
    std::array<int, 24> count {};
    std::vector<float> tunings;
    double previous = 0.0, noKeySeconds = 0.0;

    for (size_t i = 0; i < publications.size(); ++i)
    {
        const auto& p = publications[i];
        const double end = i + 1 < publications.size() ? p.time : duration;
        if (p.keyCode >= 0 && p.keyCode < 24)
        {
            seconds[(size_t) p.keyCode] += end - previous;
            confidenceSum[(size_t) p.keyCode] += p.confidence;
            ++count[(size_t) p.keyCode];
            tunings.push_back (p.tuningCents);
        }
        else
            noKeySeconds += end - previous;
        previous = end;
    }

    for (int k = 0; k < 24; ++k)
        if (count[(size_t) k] > 0)
            summary.shares.push_back ({ k, seconds[(size_t) k] / duration });

    // Largest share first; an equal share goes to the key read with more confidence.
    const auto meanConfidence = [&] (int k) { return confidenceSum[(size_t) k] / juce::jmax (1, count[(size_t) k]); };
    std::stable_sort (summary.shares.begin(), summary.shares.end(), [&] (const auto& a, const auto& b)
    {
        return a.fraction != b.fraction ? a.fraction > b.fraction : meanConfidence (a.keyCode) > meanConfidence (b.keyCode);
    });

    // Noise shows a key now and then, for a moment; a file whose readings show no key most of
    // the time has none.
    if (! summary.shares.empty() && noKeySeconds <= 0.5 * duration)
    {
        summary.keyCode = summary.shares.front().keyCode;
        summary.confidence = (float) meanConfidence (summary.keyCode);
        std::nth_element (tunings.begin(), tunings.begin() + (std::ptrdiff_t) (tunings.size() / 2), tunings.end());
        summary.tuningCents = tunings[tunings.size() / 2];
    }

    summary.segments = keySegments (runsOf (publications, duration));
    return summary;
}

} // namespace ardix::analyse
