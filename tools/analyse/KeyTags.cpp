/*
 * Reads a music file's key tag and replaces it without opening the original for writing.
 * writeKeyTag resolves the path, opens the file read-only and hands the descriptor to an
 * EditedFile, on which a TaggedFile runs the TagLib reader that fits the content. The decision to
 * keep, report or write is taken from the tag found there. Only a write goes on to setKey, which
 * changes the EditedFile, and then to replaceWhole, which copies the result to a temporary file
 * and renames it over the target. The descriptor has to stay open through all of this.
 */
#include "KeyTags.h"

#include "EditedFile.h"
#include "KeyNames.h"
#include "analysis/NoteNames.h"

#include <taglib/aifffile.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace ardix::analyse
{

namespace
{
    // Fixes both the TagLib class that TaggedFile creates and the kind of tag it uses. A new value
    // needs a case in containerOf, the constructor, field(), key() and setKey().
    enum class Container { unknown, mpeg, flac, oggVorbis, oggOpus, mp4, wav, aiff };

    // containsAt is false when the block is too short to hold the text at that offset, so tiny
    // files simply match nothing.
    bool startsWith (const TagLib::ByteVector& bytes, unsigned int at, const char* text)
    {
        return bytes.containsAt (TagLib::ByteVector (text, (unsigned int) std::strlen (text)), at);
    }

    /** The container, from the content as the analyser reads it, not from the name. */
    Container containerOf (TagLib::IOStream& file)
    {
        // 200 bytes reach past the fixed signatures and into the first packet of an Ogg stream,
        // where the codec gives its name.
        file.seek (0);
        auto bytes = file.readBlock (200);
        if (startsWith (bytes, 0, "fLaC"))
            return Container::flac;
        // The ten bytes are the whole ID3v2 header; the size in bytes 6 to 9 is read only when
        // they are all there.
        if (startsWith (bytes, 0, "ID3") && bytes.size() >= 10)
        {
            // An ID3v2 tag may stand before a FLAC stream too: look past it.
            const auto size = ((bytes[6] & 0x7fu) << 21) | ((bytes[7] & 0x7fu) << 14) | ((bytes[8] & 0x7fu) << 7) | (bytes[9] & 0x7fu);
            // The size holds seven bits per byte and leaves out the header itself. Bytes 00 00 02
            // 01 give 2 * 128 + 1 = 257, so the audio is looked for at 267. Without "fLaC" there,
            // the file is taken as MPEG.
            file.seek (10 + (long) size);
            return startsWith (file.readBlock (4), 0, "fLaC") ? Container::flac : Container::mpeg;
        }
        if (startsWith (bytes, 0, "OggS"))
        {
            // Ogg is only a wrapper: the codec's own header decides, and an Ogg stream with
            // neither name is unsupported.
            if (bytes.find ("OpusHead") >= 0)
                return Container::oggOpus;
            // The length is given because the marker starts with a byte of value 1 followed by the
            // six letters.
            if (bytes.find (TagLib::ByteVector ("\x01vorbis", 7)) >= 0)
                return Container::oggVorbis;
            return Container::unknown;
        }
        // RIFF and FORM are general wrappers, with a four-byte size before the type at offset 8;
        // both words must match.
        if (startsWith (bytes, 0, "RIFF") && startsWith (bytes, 8, "WAVE"))
            return Container::wav;
        if (startsWith (bytes, 0, "FORM") && (startsWith (bytes, 8, "AIFF") || startsWith (bytes, 8, "AIFC")))
            return Container::aiff;
        if (startsWith (bytes, 4, "ftyp"))
            return Container::mp4;
        // An MPEG stream without a tag starts with eleven set bits: ff, then a byte whose top
        // three bits are set. For ff fb, fb & e0 is e0, so it matches. This weakest test comes
        // last, after the named signatures.
        if (bytes.size() >= 2 && (unsigned char) bytes[0] == 0xff && ((unsigned char) bytes[1] & 0xe0) == 0xe0)
            return Container::mpeg;
        return Container::unknown;
    }

    // The same names are used for reading, for writing and in the outcome's field, so the three
    // cannot drift apart.
    const char* const id3KeyFrame = "TKEY";
    const char* const vorbisKeyField = "INITIALKEY";
    const char* const mp4KeyItem = "----:com.apple.iTunes:initialkey";

    // Both directions go through UTF-8. The pointer from toCString belongs to s, so the
    // juce::String has to be built from it before s goes away.
    juce::String fromTagLib (const TagLib::String& s) { return juce::String (juce::CharPointer_UTF8 (s.toCString (true))); }
    TagLib::String toTagLib (const juce::String& s) { return TagLib::String (s.toRawUTF8(), TagLib::String::UTF8); }

    // The trimmed text of the first key frame. A missing tag and a blank frame both come back
    // empty, which writeKeyTag takes as "no key yet" and fills even without overwrite.
    juce::String id3Key (TagLib::ID3v2::Tag* tag)
    {
        if (tag == nullptr)
            return {};
        const auto& frames = tag->frameListMap()[id3KeyFrame];
        return frames.isEmpty() ? juce::String() : fromTagLib (frames.front()->toString()).trim();
    }

    void setId3Key (TagLib::ID3v2::Tag& tag, const juce::String& key)
    {
        // All key frames go before the new one is added, so a file that had two does not keep an
        // old key beside the new one.
        tag.removeFrames (id3KeyFrame);
        auto* frame = new TagLib::ID3v2::TextIdentificationFrame (id3KeyFrame, TagLib::String::Latin1);
        frame->setText (toTagLib (key));
        tag.addFrame (frame);   // the tag owns it
    }

    /** An ID3v2 tag is rewritten in the version it had: a v2.3 tag stays readable where v2.4 is not. */
    TagLib::ID3v2::Version id3VersionOf (TagLib::ID3v2::Tag* tag)
    {
        // Major version 3 stays 3; any other version, and a file without a tag, gets v2.4.
        return tag != nullptr && tag->header()->majorVersion() == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4;
    }

    // The key from a Vorbis comment, empty for a null comment, a missing field or a blank value.
    // TagLib keeps field names in upper case, so a file's "initialkey" is found too.
    juce::String xiphKey (TagLib::Ogg::XiphComment* comment)
    {
        if (comment == nullptr)
            return {};
        const auto fields = comment->fieldListMap();
        const auto found = fields.find (vorbisKeyField);
        return found == fields.end() || found->second.isEmpty() ? juce::String() : fromTagLib (found->second.front()).trim();
    }

    /** One file's key tag, as TagLib reads and changes it in an EditedFile. */
    class TaggedFile
    {
    public:
        // The container is settled first, since it picks the reader class. The false arguments
        // skip the audio properties, which tagging does not need. An unknown container leaves
        // `file` null. TagLib does not take over the stream, so the EditedFile must outlive this
        // object.
        explicit TaggedFile (EditedFile& edited) : stream (edited), container (containerOf (edited))
        {
            stream.seek (0);   // TagLib's readers start where the stream stands
            auto* factory = TagLib::ID3v2::FrameFactory::instance();
            switch (container)
            {
                case Container::mpeg:      file = std::make_unique<TagLib::MPEG::File> (&stream, factory, false); break;
                case Container::flac:      file = std::make_unique<TagLib::FLAC::File> (&stream, factory, false); break;
                case Container::oggVorbis: file = std::make_unique<TagLib::Ogg::Vorbis::File> (&stream, false); break;
                case Container::oggOpus:   file = std::make_unique<TagLib::Ogg::Opus::File> (&stream, false); break;
                case Container::mp4:       file = std::make_unique<TagLib::MP4::File> (&stream, false); break;
                case Container::wav:       file = std::make_unique<TagLib::RIFF::WAV::File> (&stream, false); break;
                case Container::aiff:      file = std::make_unique<TagLib::RIFF::AIFF::File> (&stream, false); break;
                case Container::unknown:   break;
            }
        }

        // To be asked before valid(): an unknown container has no reader, so it is invalid as
        // well, and only this call tells the two cases apart.
        bool supported() const { return container != Container::unknown; }
        bool valid() const { return file != nullptr && file->isValid(); }

        // Where the key goes, for the report. ID3's name is also the fallback for an unknown
        // container, which writeKeyTag has turned away before it asks.
        juce::String field() const
        {
            switch (container)
            {
                case Container::flac: case Container::oggVorbis: case Container::oggOpus: return vorbisKeyField;
                case Container::mp4: return mp4KeyItem;
                case Container::mpeg: case Container::wav: case Container::aiff: case Container::unknown: break;
            }
            return id3KeyFrame;
        }

        // The key the file has now, or empty. Reading must not create a tag, hence the false
        // arguments and the hasID3v2Tag() tests: WAV and AIFF hand out a tag object even when the
        // file holds none. Needs valid() to be true, as the reader is used unchecked.
        juce::String key() const
        {
            switch (container)
            {
                case Container::mpeg:      return id3Key (as<TagLib::MPEG::File>().ID3v2Tag (false));
                case Container::wav:       return id3Key (as<TagLib::RIFF::WAV::File>().hasID3v2Tag() ? as<TagLib::RIFF::WAV::File>().ID3v2Tag() : nullptr);
                case Container::aiff:      return id3Key (as<TagLib::RIFF::AIFF::File>().hasID3v2Tag() ? as<TagLib::RIFF::AIFF::File>().tag() : nullptr);
                case Container::flac:      return xiphKey (as<TagLib::FLAC::File>().xiphComment (false));
                case Container::oggVorbis: return xiphKey (as<TagLib::Ogg::Vorbis::File>().tag());
                case Container::oggOpus:   return xiphKey (as<TagLib::Ogg::Opus::File>().tag());
                case Container::mp4:
                {
                    auto* tag = as<TagLib::MP4::File>().tag();
                    if (tag == nullptr || ! tag->contains (mp4KeyItem))
                        return {};
                    // The item may hold several strings; the first one counts.
                    const auto values = tag->item (mp4KeyItem).toStringList();
                    return values.isEmpty() ? juce::String() : fromTagLib (values.front()).trim();
                }
                case Container::unknown: break;
            }
            return {};
        }

        /** Sets the key and saves into the edited file; every other tag is kept as it is. */
        bool setKey (const juce::String& key)
        {
            switch (container)
            {
                case Container::mpeg:
                {
                    auto& mp3 = as<TagLib::MPEG::File>();
                    // The version is taken from the tag as found, before the next line creates one
                    // where there was none.
                    const auto version = id3VersionOf (mp3.ID3v2Tag (false));
                    setId3Key (*mp3.ID3v2Tag (true), key);
                    // Only the tags the file has, none made up from the others.
                    const int tags = TagLib::MPEG::File::ID3v2 | (mp3.hasID3v1Tag() ? TagLib::MPEG::File::ID3v1 : 0)
                                   | (mp3.hasAPETag() ? TagLib::MPEG::File::APE : 0);
                    // DoNotDuplicate stops TagLib from copying fields between ID3v1 and ID3v2, and
                    // StripNone from removing tag kinds left out of the mask. An MP3 with ID3v2
                    // and ID3v1 is saved with those two and gains no APE tag.
                    return mp3.save (tags, TagLib::File::StripNone, version, TagLib::File::DoNotDuplicate);
                }
                case Container::wav:
                {
                    auto& wav = as<TagLib::RIFF::WAV::File>();
                    // hasID3v2Tag() is asked because ID3v2Tag() returns an object in either case,
                    // which would hide that the file had no tag.
                    const auto version = id3VersionOf (wav.hasID3v2Tag() ? wav.ID3v2Tag() : nullptr);
                    setId3Key (*wav.ID3v2Tag(), key);
                    return wav.save (TagLib::RIFF::WAV::File::AllTags, TagLib::File::StripNone, version);
                }
                case Container::aiff:
                {
                    auto& aiff = as<TagLib::RIFF::AIFF::File>();
                    const auto version = id3VersionOf (aiff.hasID3v2Tag() ? aiff.tag() : nullptr);
                    setId3Key (*aiff.tag(), key);
                    return aiff.save (version);
                }
                case Container::flac:
                    // The comment block is created if the stream has none. The last argument
                    // replaces all earlier values of the field, so one key remains.
                    as<TagLib::FLAC::File>().xiphComment (true)->addField (vorbisKeyField, toTagLib (key), true);
                    return file->save();
                case Container::oggVorbis:
                    as<TagLib::Ogg::Vorbis::File>().tag()->addField (vorbisKeyField, toTagLib (key), true);
                    return file->save();
                case Container::oggOpus:
                    as<TagLib::Ogg::Opus::File>().tag()->addField (vorbisKeyField, toTagLib (key), true);
                    return file->save();
                case Container::mp4:
                    // Setting the item replaces whatever was stored under that name.
                    as<TagLib::MP4::File>().tag()->setItem (mp4KeyItem, TagLib::MP4::Item (TagLib::StringList (toTagLib (key))));
                    return file->save();
                case Container::unknown: break;
            }
            return false;
        }

    private:
        // The cast is unchecked. It holds because the constructor chose the class by `container`,
        // which does not change afterwards; each case must name the class created for it there.
        template <typename FileType>
        FileType& as() const { return static_cast<FileType&> (*file); }

        // Declared in this order so that the reader, which works on the stream, is destroyed
        // first.
        EditedFile& stream;
        Container container;
        std::unique_ptr<TagLib::File> file;
    };

    // Lower case, as the text usually follows a prefix and a colon.
    juce::String errnoText (int error) { return juce::String (std::strerror (error)).toLowerCase(); }

    /** Writes the new content beside the file and puts it in the file's place once it is
        complete and on the disk, with the file's permissions. The original is never opened for
        writing: until the rename it is untouched, and the rename is atomic. */
    bool replaceWhole (const std::string& target, const struct stat& info, const EditedFile& content, juce::String& error)
    {
        // The temporary file shares the target's folder, because a rename is atomic only within
        // one file system. "/music/a.mp3" gives "/music/.a.mp3.ardix-tag-" and six characters
        // chosen by mkstemp. The name is cut to 200 bytes, so the whole stays at 218, below the
        // usual limit of 255.
        const auto slash = target.rfind ('/');
        const auto folder = slash == std::string::npos ? std::string (".") : target.substr (0, slash == 0 ? 1 : slash);
        const auto name = slash == std::string::npos ? target : target.substr (slash + 1);
        auto temporary = folder + "/." + name.substr (0, 200) + ".ardix-tag-XXXXXX";

        // mkstemp creates the file under a name nobody uses, readable by its owner alone, so the
        // content is not exposed before the final permissions are set.
        const int fd = ::mkstemp (temporary.data());
        if (fd < 0)
        {
            error = "cannot write beside it: " + errnoText (errno);
            return false;
        }

        juce::String why;
        bool ok = content.writeTo (fd, why);
        // Has to run right after the failing call, before another one changes errno.
        const auto failed = [&why] { why = errnoText (errno); return false; };
        if (ok)
        {
            (void) ::fchown (fd, info.st_uid, info.st_gid);   // as the owner left it, where we may
            // The mode is set after the owner, since a change of owner can clear the set-user and
            // set-group bits. The mask drops the file type: 0100644 becomes 0644. fsync comes
            // before the rename, so that after a crash the name cannot stand for content that
            // never reached the disk.
            ok = (::fchmod (fd, info.st_mode & 07777) == 0 && ::fsync (fd) == 0) || failed();
        }
        // The descriptor is closed in every case, but a close error is reported only if nothing
        // failed before, so `why` keeps the first cause.
        if (::close (fd) != 0 && ok)
            ok = failed();
        if (ok && ::rename (temporary.c_str(), target.c_str()) != 0)
            ok = failed();
        // Every failure ends here with the temporary file still under its own name, so it is
        // removed and the target stays as it was.
        if (! ok)
        {
            ::unlink (temporary.c_str());
            error = "cannot write the tagged file: " + why;
            return false;
        }

        // The rename itself reaches the disk with the folder.
        if (const int dir = ::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0)
        {
            ::fsync (dir);
            ::close (dir);
        }
        // A folder that cannot be opened or synced is no failure: the new file is already in
        // place.
        return true;
    }

    /** The file to work on: a link's target (replacing the link by a copy would lose it). */
    bool openOriginal (const std::string& path, std::string& target, int& fd, struct stat& info, juce::String& error)
    {
        // realpath allocates the result itself when given no buffer, so it is freed here once
        // copied.
        char* real = ::realpath (path.c_str(), nullptr);
        if (real == nullptr)
        {
            error = errnoText (errno);
            return false;
        }
        target = real;
        std::free (real);

        fd = ::open (target.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fstat (fd, &info) != 0)
        {
            // errno is read before close can overwrite it. The descriptor is closed here because
            // the caller sets up its own closing only after success.
            error = errnoText (errno);
            if (fd >= 0)
                ::close (fd);
            return false;
        }
        // Folders and devices are refused: the size from fstat and the replacement by rename make
        // sense only for a regular file.
        if (! S_ISREG (info.st_mode))
        {
            error = "not a regular file";
            ::close (fd);
            return false;
        }
        return true;
    }
}

// Codes 0 to 11 are major and 12 to 23 minor, on the same twelve notes: code 15 is note 3 with "m"
// added. Camelot wins when both wheel flags are set.
juce::String keyTagText (int keyCode, bool camelot, bool openKey)
{
    if (keyCode < 0 || keyCode > 23)
        return {};
    if (camelot)
        return camelotName (keyCode);
    if (openKey)
        return openKeyName (keyCode);
    return merok::noteName (keyCode % 12, merok::keyUsesFlats (keyCode), false) + (keyCode >= 12 ? "m" : "");
}

KeyTagOutcome writeKeyTag (const std::string& path, const juce::String& key, bool overwrite, bool dryRun)
{
    // The status starts as failed, so each early return below needs to set only the error.
    KeyTagOutcome outcome;
    std::string target;
    int fd = -1;
    struct stat info {};
    if (! openOriginal (path, target, fd, info, outcome.error))
        return outcome;
    // Closes the descriptor on every return from here on. Declared before `content` and `file`, it
    // runs after both are destroyed, so neither is left with a closed descriptor.
    const std::unique_ptr<int, void (*) (int*)> closing (&fd, [] (int* f) { ::close (*f); });

    // A file its owner made read-only stays as it is, even for root, and even though the new
    // content would only replace it by a rename.
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access (target.c_str(), W_OK) != 0)
    {
        outcome.error = "the file is read-only";
        return outcome;
    }

    // Changes collect in `content`; the descriptor was opened read-only, so the original cannot be
    // altered through it.
    EditedFile content (fd, info.st_size);
    TaggedFile file (content);
    if (! file.supported())
    {
        outcome.error = "key tags are written to MP3, FLAC, Ogg Vorbis, Opus, MP4, WAV and AIFF files";
        return outcome;
    }
    if (! file.valid())
    {
        outcome.error = "its tags cannot be read";
        return outcome;
    }

    outcome.field = file.field();
    outcome.existing = file.key();
    // With "Am" in the file, "Am" is kept even with overwrite, which spares a pointless rewrite.
    // "8A" gives way to "Am" only with overwrite.
    if (outcome.existing.isNotEmpty() && (! overwrite || outcome.existing == key))
    {
        outcome.status = KeyTagOutcome::Status::kept;
        return outcome;
    }
    // Placed after the checks and the reading, so a dry run reports the same field, existing key
    // and errors as a real one up to this point, and before setKey, so nothing is changed.
    if (dryRun)
    {
        outcome.status = KeyTagOutcome::Status::wouldWrite;
        return outcome;
    }

    if (! file.setKey (key))
    {
        outcome.error = "its tags cannot be saved";
        return outcome;
    }
    // The first step that touches the disk. It still draws on `content`, and sets the error itself
    // when it fails.
    if (! replaceWhole (target, info, content, outcome.error))
        return outcome;

    outcome.status = KeyTagOutcome::Status::written;
    return outcome;
}

} // namespace ardix::analyse
