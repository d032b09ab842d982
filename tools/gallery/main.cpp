// ardix-gallery: renders the UI kit's pictures, without a display, to PNG files in a folder,
// once per theme, plus one sheet per picture with the five themes stacked.
//
//     ardix-gallery OUT_DIR [--scale S] [--only TEXT]
//
// New pictures (the editor's, for instance) go in a table like uiKitRenders() and are appended
// in allRenders() below.

#include "EditorRenders.h"
#include "GalleryRender.h"

#include "settings/ThemePalette.h"
#include "ui/Fonts.h"
#include "ui/LookAndFeel.h"

#include <iostream>

namespace
{
    /** Every table of pictures, in the order they are written; append new tables here. */
    std::vector<gallery::Render> allRenders (juce::LookAndFeel& lookAndFeel)
    {
        auto renders = gallery::uiKitRenders (lookAndFeel);
        for (auto& render : gallery::editorRenders())
            renders.push_back (std::move (render));
        return renders;
    }

    const char* const themeSlugs[] = { "0-base", "1-phosphor", "2-alu", "3-ember", "4-prestige" };

    void useTheme (int theme, merok::ui::LookAndFeel& lookAndFeel)
    {
        merok::ui::softTheme() = true;
        merok::ui::switchTheme (theme);
        lookAndFeel.refreshColours();
    }

    bool writePng (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);
        return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
    }

    /** The five themes of one picture stacked, 8 px apart on neutral grey. */
    juce::Image sheetOf (const std::vector<juce::Image>& images)
    {
        int w = 0, h = 0;
        for (auto& image : images)
        {
            w = juce::jmax (w, image.getWidth());
            h += image.getHeight() + 8;
        }

        juce::Image sheet (juce::Image::ARGB, w, juce::jmax (h - 8, 1), true);
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (0xff777777));
        int y = 0;
        for (auto& image : images)
        {
            g.drawImageAt (image, 0, y);
            y += image.getHeight() + 8;
        }
        return sheet;
    }

    int usage()
    {
        std::cerr << "usage: ardix-gallery OUT_DIR [--scale S] [--only TEXT]\n";
        return 2;
    }
}

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    float scale = 1.0f;
    juce::String only;
    juce::String outDir;

    for (int i = 0; i < args.size(); ++i)
    {
        if (args[i] == "--scale" && i + 1 < args.size())      scale = juce::jlimit (0.25f, 4.0f, args[++i].getFloatValue());
        else if (args[i] == "--only" && i + 1 < args.size())  only = args[++i];
        else if (args[i].startsWith ("-") || outDir.isNotEmpty()) return usage();
        else outDir = args[i];
    }

    if (outDir.isEmpty())
        return usage();

    const juce::ScopedJuceInitialiser_GUI gui;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (outDir);

    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    merok::ui::LookAndFeel lookAndFeel;
    int written = 0;

    for (auto& render : allRenders (lookAndFeel))
    {
        if (only.isNotEmpty() && ! render.name.contains (only))
            continue;

        std::vector<juce::Image> themed;

        for (int theme = 0; theme < 5; ++theme)
        {
            useTheme (theme, lookAndFeel);
            themed.push_back (render.draw (scale));

            if (! writePng (themed.back(), folder.getChildFile (render.name + "-" + themeSlugs[theme] + ".png")))
                return 1;
        }

        if (! writePng (sheetOf (themed), folder.getChildFile ("sheet-" + render.name + ".png")))
            return 1;

        written += 6;
    }

    std::cout << written << " pictures in " << folder.getFullPathName() << "\n";
    return 0;
}
