// ardix-tag-dump FILE: every tag of an audio file as TagLib's generic reading finds it, one
// "NAME=value" line each, sorted, for the tag tests to compare before and after the analyser
// writes a key; and "pictures=N" for the attached pictures. Independent of the analyser's own
// tag code: a file is opened by its name, its tags read through TagLib's property map.

#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/wavfile.h>
#include <taglib/aifffile.h>

#include <iostream>
#include <set>
#include <string>

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: ardix-tag-dump FILE\n";
        return 2;
    }
    TagLib::FileRef ref (argv[1], false);
    if (ref.isNull() || ! ref.file()->isValid())
    {
        std::cerr << "ardix-tag-dump: cannot read the tags of " << argv[1] << "\n";
        return 1;
    }

    std::set<std::string> lines;
    const auto add = [&] (const std::string& prefix, const TagLib::PropertyMap& properties)
    {
        for (const auto& [name, values] : properties)
            for (const auto& value : values)
                lines.insert (prefix + name.to8Bit (true) + "=" + value.to8Bit (true));
    };

    auto* file = ref.file();
    std::size_t pictures = 0;

    if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*> (file))
    {
        // Both tags of a WAV, each on its own: the generic reading shows one of them.
        add ("INFO:", wav->InfoTag()->properties());
        if (wav->hasID3v2Tag())
        {
            add ("ID3:", wav->ID3v2Tag()->properties());
            pictures = wav->ID3v2Tag()->frameListMap()["APIC"].size();
        }
    }
    else
        add ("", file->properties());

    if (auto* aiff = dynamic_cast<TagLib::RIFF::AIFF::File*> (file))
        pictures = aiff->hasID3v2Tag() ? aiff->tag()->frameListMap()["APIC"].size() : 0;
    else if (auto* mp3 = dynamic_cast<TagLib::MPEG::File*> (file))
        pictures = mp3->hasID3v2Tag() ? mp3->ID3v2Tag()->frameListMap()["APIC"].size() : 0;
    else if (auto* flac = dynamic_cast<TagLib::FLAC::File*> (file))
        pictures = flac->pictureList().size();
    else if (auto* mp4 = dynamic_cast<TagLib::MP4::File*> (file))
    {
        // Freeform atoms are not in the property map of this TagLib.
        for (const auto& [name, item] : mp4->tag()->itemMap())
            if (name.startsWith ("----:"))
                for (const auto& value : item.toStringList())
                    lines.insert (name.to8Bit (true) + "=" + value.to8Bit (true));
        if (mp4->tag()->contains ("covr"))
            pictures = mp4->tag()->item ("covr").toCoverArtList().size();
    }

    for (const auto& line : lines)
        std::cout << line << "\n";
    std::cout << "pictures=" << pictures << "\n";
    return 0;
}
