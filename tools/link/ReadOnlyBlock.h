#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ardix::linktool
{

/** A block that another process made, mapped read-only: looking never creates, sizes or
    wipes anything. */
class ReadOnlyBlock
{
public:
    ReadOnlyBlock (const std::string& name, std::size_t size);
    ~ReadOnlyBlock();
    ReadOnlyBlock (const ReadOnlyBlock&) = delete;
    ReadOnlyBlock& operator= (const ReadOnlyBlock&) = delete;

    /** Why the block cannot be read ("no block ...", "... is too small"), empty when it can. */
    const std::string& problem() const { return whyNot; }

    /** No process has made the block (no plug-in has run since the machine started). */
    bool missing() const { return absent; }

    /** Magic (bytes 0..3) and version (bytes 4..7) as found. */
    std::uint32_t magic() const;
    std::uint32_t version() const;

    template <typename Layout>
    const Layout& as() const { return *static_cast<const Layout*> (data); }

private:
    const void* data = nullptr;
    std::size_t size;
    std::string whyNot;
    bool absent = false;
};

} // namespace ardix::linktool
