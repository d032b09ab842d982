#include "InputList.h"

namespace ardix::analyse
{

bool looksLikeAudio (const juce::File& file)
{
    static const juce::StringArray endings { ".wav", ".wave", ".bwf", ".w64", ".rf64", ".aif", ".aiff", ".aifc",
                                             ".flac", ".ogg", ".oga", ".opus", ".mp3", ".caf", ".au", ".snd" };
    return endings.contains (file.getFileExtension().toLowerCase()) && ! file.getFileName().startsWithChar ('.');
}

InputList listInputs (const juce::StringArray& inputs)
{
    InputList list;

    for (const auto& input : inputs)
    {
        if (input == "-")
        {
            list.files.add (input);
            continue;
        }

        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (input);

        if (file.isDirectory())
        {
            list.foldersGiven = true;
            juce::StringArray found;
            for (const auto& entry : juce::RangedDirectoryIterator (file, true, "*", juce::File::findFiles))
                if (looksLikeAudio (entry.getFile()))
                    found.add (entry.getFile().getFullPathName());
            found.sort (false);

            // Paths as the user named the folder, not made absolute.
            for (const auto& path : found)
                list.files.add (input.trimCharactersAtEnd ("/") + "/" + juce::File (path).getRelativePathFrom (file));

            if (found.isEmpty())
                list.problems.add ("'" + input + "' is a folder without audio files");
        }
        else if (file.exists())
            list.files.add (input);   // a file, a device or a pipe: the content decides
        else
            list.problems.add ("cannot open '" + input + "': no such file or folder");
    }
    return list;
}

} // namespace ardix::analyse
