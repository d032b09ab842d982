#pragma once

#include <taglib/tiostream.h>

#include <juce_core/juce_core.h>

#include <sys/types.h>
#include <vector>

namespace ardix::analyse
{

/** A file as TagLib sees it while it changes the tags, without the file ever changing: reads come
    from the file (opened read-only), changes are kept in memory as a list of pieces, each either
    a stretch of the file or bytes of its own. Only what TagLib reads is read, and the audio that
    a tag change moves is never copied until the new file is written, which copies the file's
    stretches in the kernel. [one thread] */
class EditedFile final : public TagLib::IOStream
{
public:
    EditedFile (int fd, off_t size);

    /** Writes the file as it is now to `out` (a new file); false with `error` set on any failure
        (a full disk among them). */
    bool writeTo (int out, juce::String& error) const;

    TagLib::FileName name() const override { return ""; }
    TagLib::ByteVector readBlock (unsigned long length) override;
    void writeBlock (const TagLib::ByteVector& data) override;
    void insert (const TagLib::ByteVector& data, unsigned long start = 0, unsigned long replace = 0) override;
    void removeBlock (unsigned long start = 0, unsigned long length = 0) override;
    bool readOnly() const override { return false; }
    bool isOpen() const override { return true; }
    void seek (long offset, Position p = Beginning) override;
    long tell() const override { return (long) position; }
    long length() override { return (long) size; }
    void truncate (long length) override;

private:
    struct Piece
    {
        off_t fileOffset = -1;            // a stretch of the file, or (-1) `bytes`
        TagLib::ByteVector bytes;
        unsigned long length = 0;
    };

    /** Puts `data` in place of the `length` bytes at `start`: every change is one of these. */
    void replace (unsigned long start, unsigned long length, const TagLib::ByteVector& data);

    /** Splits the piece list so that a piece begins at `offset` (≤ size); returns its index. */
    std::size_t splitAt (unsigned long offset);

    int fd;
    std::vector<Piece> pieces;
    unsigned long size = 0, position = 0;
};

} // namespace ardix::analyse
