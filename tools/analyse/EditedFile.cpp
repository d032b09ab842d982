/*
 * Presents an open file and the changes made to it in memory as one continuous stream of bytes.
 * The order of the pieces is the content: every change goes through replace(), which has splitAt()
 * put piece borders at both ends of the range and then drops and inserts whole pieces. readBlock()
 * and writeTo() walk the same list and fetch the file's stretches by offset. The descriptor is not
 * closed here, and must stay open until the last read or writeTo() is done.
 */
#include "EditedFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace ardix::analyse
{

EditedFile::EditedFile (int file, off_t fileSize) : fd (file), size ((unsigned long) std::max<off_t> (0, fileSize))
{
    // An empty file starts with no piece at all: no piece in the list ever has length 0.
    if (size > 0)
        pieces.push_back ({ 0, {}, size });
}

// Leaves the content as it is and only moves borders. With one piece of 100 bytes, offset 30 makes
// pieces of 30 and 70 and returns 1; an offset equal to the size returns the index past the last
// piece, where an insertion appends.
std::size_t EditedFile::splitAt (unsigned long offset)
{
    unsigned long start = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i)
    {
        auto& piece = pieces[i];
        if (offset == start)
            return i;
        if (offset < start + piece.length)
        {
            const auto head = offset - start;
            // The tail is built first, as it needs the piece's full bytes and length, which are
            // cut down next.
            Piece tail { piece.fileOffset < 0 ? -1 : piece.fileOffset + (off_t) head,
                         piece.fileOffset < 0 ? piece.bytes.mid ((unsigned int) head) : TagLib::ByteVector(),
                         piece.length - head };
            if (piece.fileOffset < 0)
                piece.bytes = piece.bytes.mid (0, (unsigned int) head);
            piece.length = head;
            // The insertion may move the vector's storage, so `piece` must not be used after it.
            pieces.insert (pieces.begin() + (std::ptrdiff_t) i + 1, std::move (tail));
            return i + 1;
        }
        start += piece.length;
    }
    return pieces.size();
}

void EditedFile::replace (unsigned long start, unsigned long length, const TagLib::ByteVector& data)
{
    if (start > size)
    {
        // A change past the end: the gap reads as zeros.
        pieces.push_back ({ -1, TagLib::ByteVector ((unsigned int) (start - size), '\0'), start - size });
        size = start;
    }
    // From here start and start + length lie within the size, as splitAt() requires.
    length = std::min (length, size - start);
    // The order matters: the later split cannot shift the index of the earlier one. Putting 4
    // bytes in place of 10 at offset 30 of a 100-byte piece gives first = 1 and last = 2, erases
    // that one piece, inserts the new one at 1 and leaves a size of 94.
    const auto first = splitAt (start);
    const auto last = splitAt (start + length);
    pieces.erase (pieces.begin() + (std::ptrdiff_t) first, pieces.begin() + (std::ptrdiff_t) last);
    if (! data.isEmpty())
        pieces.insert (pieces.begin() + (std::ptrdiff_t) first, Piece { -1, data, data.size() });
    size = size - length + data.size();
}

TagLib::ByteVector EditedFile::readBlock (unsigned long length)
{
    // A read across the end is shortened, and one that starts at or past the end gives an empty
    // block.
    length = position < size ? std::min (length, size - position) : 0;
    TagLib::ByteVector out ((unsigned int) length, '\0');
    unsigned long start = 0, done = 0;

    for (const auto& piece : pieces)
    {
        if (done == length)
            break;
        const auto end = start + piece.length;
        // Stream offset of the next byte wanted; pieces that end before it are passed over.
        const auto at = position + done;
        if (at < end)
        {
            const auto from = at - start;
            const auto n = std::min (piece.length - from, length - done);
            if (piece.fileOffset < 0)
                std::memcpy (out.data() + done, piece.bytes.data() + from, n);
            else
                for (unsigned long got = 0; got < n;)
                {
                    // May return fewer bytes than asked, hence the loop.
                    const auto r = ::pread (fd, out.data() + done + got, n - got, piece.fileOffset + (off_t) (from + got));
                    if (r < 0 && errno == EINTR)
                        continue;
                    if (r <= 0)
                    {
                        out.resize ((unsigned int) (done + got));   // the file shrank under us: it ends here
                        position += done + got;
                        return out;
                    }
                    got += (unsigned long) r;
                }
            done += n;
        }
        start = end;
    }
    position += done;
    return out;
}

void EditedFile::writeBlock (const TagLib::ByteVector& data)
{
    // Overwrites what lies at the position; data reaching past the end makes the stream longer.
    replace (position, data.size(), data);
    position += data.size();
}

void EditedFile::insert (const TagLib::ByteVector& data, unsigned long start, unsigned long replaced)
{
    replace (start, replaced, data);
    position = start + data.size();
}

void EditedFile::removeBlock (unsigned long start, unsigned long length)
{
    // The position stays where it was, even if that is now past the end.
    replace (start, length, {});
}

void EditedFile::seek (long offset, Position p)
{
    const long base = p == Current ? (long) position : p == End ? (long) size : 0;
    // A target before the start becomes 0, while one past the end is kept: reads there give
    // nothing, and a write first fills the gap with zeros.
    position = (unsigned long) std::max (0L, base + offset);
}

void EditedFile::truncate (long length)
{
    // Growing relies on replace() filling the gap with zeros even when it has no data to insert.
    const auto wanted = (unsigned long) std::max (0L, length);
    if (wanted < size)
        replace (wanted, size - wanted, {});
    else if (wanted > size)
        replace (wanted, 0, {});
}

// Writes at the current offset of `out`, piece after piece; after a failure `out` may hold part of
// the content.
bool EditedFile::writeTo (int out, juce::String& error) const
{
    const auto fail = [&error] (int why)
    {
        error = juce::String (std::strerror (why)).toLowerCase();
        return false;
    };
    const auto writeAll = [out] (const char* data, unsigned long length)
    {
        for (unsigned long done = 0; done < length;)
        {
            const auto n = ::write (out, data + done, length - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += (unsigned long) n;
        }
        return true;
    };

    std::vector<char> buffer;
    for (const auto& piece : pieces)
    {
        if (piece.fileOffset < 0)
        {
            if (! writeAll (piece.bytes.data(), piece.length))
                return fail (errno);
            continue;
        }

        // The file's stretches are copied in the kernel; where it cannot, through a buffer.
        auto from = (loff_t) piece.fileOffset;
        auto left = piece.length;
        while (left > 0)
        {
            // Advances both `from` and the offset of `out` by n, so a partial copy resumes in the
            // right place, by either method.
            const auto n = ::copy_file_range (fd, &from, out, nullptr, left, 0);
            if (n > 0)
            {
                left -= (unsigned long) n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0)
                return fail (EIO);   // the file is shorter than when it was opened
            // These four mean that the kernel cannot do this copy; any other error ends the
            // writing.
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
                return fail (errno);

            // Sized on first use and kept for later pieces. After each buffered block the loop
            // tries the kernel again.
            buffer.resize (1 << 20);
            const auto r = ::pread (fd, buffer.data(), std::min<unsigned long> (left, buffer.size()), from);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                return fail (r < 0 ? errno : EIO);
            if (! writeAll (buffer.data(), (unsigned long) r))
                return fail (errno);
            from += r;
            left -= (unsigned long) r;
        }
    }
    return true;
}

} // namespace ardix::analyse
