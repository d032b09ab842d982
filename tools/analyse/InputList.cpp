/*
 * Turns command line arguments into the list of files to read, with a line of text for what could
 * not be listed. listInputs() takes each argument back to raw bytes with rawBytes() and gives
 * every folder its own FolderWalk, whose finds it sorts and adds to the list. System calls get the
 * raw bytes, while messages and shown names use the text of shownPath(); mixing the two would lose
 * names that are not valid UTF-8.
 */
#include "InputList.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace ardix::analyse
{

namespace
{
    using FileIdentity = std::pair<dev_t, ino_t>;

    std::string lowerCase (std::string text)
    {
        // The cast is needed because tolower() is undefined for negative values other than EOF,
        // which bytes past ASCII can be as plain char.
        for (auto& c : text)
            c = (char) std::tolower ((unsigned char) c);
        return text;
    }

    /** A folder's audio files, found by following its entries (links too) down to every real
        folder and file, each once. [the calling thread] */
    struct FolderWalk
    {
        // Device and inode identify a file whatever path leads to it, so of several links to one
        // file only the first met is listed.
        std::set<FileIdentity> foldersSeen, filesSeen;
        std::vector<std::string> found;   // relative to the walked folder
        juce::StringArray problems, skipped;
        std::string root;                 // as the user named it, ending in '/'

        // `relative` is empty or ends in '/', so that names can be appended directly.
        void walk (const std::string& relative)
        {
            const auto path = root + relative;
            DIR* folder = ::opendir (path.c_str());
            if (folder == nullptr)
            {
                // errno is read at once, before another call can change it.
                const auto why = juce::String (std::strerror (errno)).toLowerCase();
                problems.add ("cannot read the folder '" + shownPath (path.substr (0, path.size() - 1)) + "': " + why);
                return;
            }

            // All names are read and the folder closed before any subfolder is entered, so deep
            // trees do not use up descriptors.
            std::vector<std::string> names;
            while (const auto* entry = ::readdir (folder))
                if (std::strcmp (entry->d_name, ".") != 0 && std::strcmp (entry->d_name, "..") != 0)
                    names.emplace_back (entry->d_name);
            ::closedir (folder);

            for (const auto& name : names)
            {
                const auto child = relative + name;
                struct stat info {};
                // stat() follows links, so what counts below is the type and identity of the
                // target.
                if (::stat ((root + child).c_str(), &info) != 0)
                    continue;   // a dangling link: nothing to read

                if (S_ISDIR (info.st_mode))
                {
                    // Marked as seen before it is entered, which is what ends a loop of links.
                    if (foldersSeen.insert ({ info.st_dev, info.st_ino }).second)
                        walk (child + "/");
                }
                else if (looksLikeAudio (name))
                {
                    if (! S_ISREG (info.st_mode))
                        skipped.add ("skipped '" + shownPath (root + child) + "': not a regular file");
                    else if (filesSeen.insert ({ info.st_dev, info.st_ino }).second)
                        found.push_back (child);
                }
            }
        }
    };
}

bool looksLikeAudio (const std::string& fileName)
{
    static const char* const endings[] { ".wav", ".wave", ".bwf", ".w64", ".rf64", ".aif", ".aiff", ".aifc",
                                         ".flac", ".ogg", ".oga", ".opus", ".mp3", ".caf", ".au", ".snd",
                                         ".m4a", ".mp4", ".aac" };
    if (fileName.empty() || fileName[0] == '.')
        return false;

    // Only the last dot counts: "Take.2.WAV" gives ".wav", and "wav" alone is no ending.
    const auto dot = fileName.rfind ('.');
    if (dot == std::string::npos)
        return false;

    const auto ending = lowerCase (fileName.substr (dot));
    return std::any_of (std::begin (endings), std::end (endings), [&] (const char* e) { return ending == e; });
}

juce::String shownPath (const std::string& path)
{
    juce::MemoryOutputStream text;
    for (std::size_t i = 0; i < path.size();)
    {
        // The length of the valid UTF-8 sequence at i, or 0.
        const auto lead = (unsigned char) path[i];
        // Lead bytes 0x80 to 0xc1 and those from 0xf5 up start no valid sequence and give 0.
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xc2 && lead < 0xe0 ? 2 : lead >= 0xe0 && lead < 0xf0 ? 3 : lead >= 0xf0 && lead < 0xf5 ? 4 : 0;
        if (length > 1)
        {
            // The second byte has a narrower range after four leads: 0xe0 and 0xf0 would allow
            // overlong forms, 0xed surrogates, and 0xf4 values past U+10FFFF. Refusing surrogates
            // also keeps the escape unambiguous, as a name that already holds such bytes has each
            // of them escaped.
            const unsigned char low = lead == 0xe0 ? 0xa0 : lead == 0xf0 ? 0x90 : 0x80;
            const unsigned char high = lead == 0xed ? 0x9f : lead == 0xf4 ? 0x8f : 0xbf;
            if (i + length > path.size() || (unsigned char) path[i + 1] < low || (unsigned char) path[i + 1] > high)
                length = 0;
            for (std::size_t k = 2; length > 0 && k < length; ++k)
                if (((unsigned char) path[i + k] & 0xc0) != 0x80)
                    length = 0;
        }

        if (length == 0)
        {
            // U+DC00 + byte, in the three bytes UTF-8 would give it.
            const auto byte = (unsigned char) path[i];
            // Byte 0xff gives ed b3 bf, which is U+DCFF. Only bytes from 0x80 up get here, so the
            // second byte is 0xb2 or 0xb3, the two that rawBytes() looks for.
            const unsigned char escaped[] { 0xed, (unsigned char) (0xb0 | (byte >> 6)), (unsigned char) (0x80 | (byte & 0x3f)) };
            text.write (escaped, 3);
            ++i;
        }
        else
        {
            text.write (path.data() + i, length);
            i += length;
        }
    }
    return text.toUTF8();
}

std::string rawBytes (const juce::String& text)
{
    std::string bytes (text.toRawUTF8());
    std::size_t out = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        const auto c = (unsigned char) bytes[i];
        // Stays 0 when fewer than three bytes are left, so a sequence cut short is copied as it
        // is.
        const auto next = i + 2 < bytes.size() ? (unsigned char) bytes[i + 1] : 0;
        if (c == 0xed && (next == 0xb2 || next == 0xb3))
        {
            // Undoes the escape: ed b3 a9 gives (3 << 6) | 0x29 = 0xe9. Writing in place works
            // because `out` never overtakes i.
            bytes[out++] = (char) (((next & 0x03) << 6) | ((unsigned char) bytes[i + 2] & 0x3f));
            i += 2;
        }
        else
            bytes[out++] = (char) c;
    }
    bytes.resize (out);
    return bytes;
}

InputList listInputs (const juce::StringArray& inputs)
{
    InputList list;

    for (const auto& input : inputs)
    {
        const auto path = rawBytes (input);
        struct stat info {};

        // Tested before the file system, so a file really named "-" has to be given as "./-".
        if (input == "-")
            list.files.push_back ({ path, input });
        else if (::stat (path.c_str(), &info) == 0 && S_ISDIR (info.st_mode))
        {
            list.foldersGiven = true;
            // A new walk for each argument: a file reached through two arguments is listed twice.
            FolderWalk walk;
            // Exactly one slash at the end, however many were given; "/" alone stays "/".
            walk.root = rawBytes (input.trimCharactersAtEnd ("/")) + "/";
            // The walk marks only subfolders, so the top folder is entered here, or a link back to
            // it would be walked again.
            walk.foldersSeen.insert ({ info.st_dev, info.st_ino });
            walk.walk ({});
            // readdir() promises no order; sorting by bytes makes the list repeatable.
            std::sort (walk.found.begin(), walk.found.end());

            // Paths as the user named the folder, not made absolute.
            for (const auto& relative : walk.found)
                list.files.push_back ({ walk.root + relative, shownPath (walk.root + relative) });

            list.problems.addArray (walk.problems);
            list.skipped.addArray (walk.skipped);
            // Said only when no problem already explains why nothing was found.
            if (walk.found.empty() && walk.problems.isEmpty())
                list.problems.add ("'" + input + "' is a folder without audio files");
        }
        else if (::access (path.c_str(), F_OK) == 0)
            list.files.push_back ({ path, input });   // a file, a device or a pipe: the content decides
        else
            list.problems.add ("cannot open '" + input + "': no such file or folder");
    }
    return list;
}

} // namespace ardix::analyse
