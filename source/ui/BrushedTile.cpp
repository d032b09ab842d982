#include "SurfacePainters.h"

namespace merok::ui
{

namespace
{
    /** 1024 x 128 pixels of horizontal brush strokes: per row a bias, per pixel a leaky sum of
        noise; white where it is positive, black where negative, alpha up to 0.16. The draws
        come in one fixed order from one seed, so every run makes the same bytes. */
    juce::Image generateBrushedTile()
    {
        constexpr int width = 1024, height = 128;
        juce::Image tile (juce::Image::ARGB, width, height, true);
        juce::Random random (4242);
        auto draw = [&random] { return juce::jmin (random.nextFloat(), 0.9999999f); };

        const juce::Image::BitmapData pixels (tile, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < height; ++y)
        {
            const float bias = draw();
            float sum = 0.0f;

            for (int x = 0; x < width; ++x)
            {
                sum = 0.94f * sum + 0.2f * (draw() - 0.5f);
                const float v = juce::jlimit (-1.0f, 1.0f, 0.8f * (bias - 0.5f) + sum);
                const auto alpha = (juce::uint8) juce::roundToInt (std::abs (v) * 0.16f * 255.0f);
                const juce::uint8 level = v > 0.0f ? alpha : 0;   // premultiplied white or black

                reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y))->setARGB (alpha, level, level, level);
            }
        }

        return tile;
    }
}

juce::Image& brushedTileSlot()
{
    static juce::Image tile;
    return tile;
}

const juce::Image& brushedTile()
{
    auto& tile = brushedTileSlot();

    if (tile.isNull())
        tile = generateBrushedTile();

    return tile;
}

} // namespace merok::ui
