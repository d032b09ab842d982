#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ardix::linktool
{

/** A name field as printable text: up to its first NUL within `size` bytes; bytes that are not
    well-formed UTF-8, and control characters, become '?'. */
std::string printableName (const char* bytes, std::size_t size);

/** A chord code as a chord symbol ("C", "Ebm"), "none" for -1, "invalid" otherwise. */
std::string chordName (int chordCode);

/** A key code as words ("D major", "F♯ minor"), "no key" for -1, "invalid" otherwise. */
std::string keyName (int keyCode);

/** printf formatting into a std::string. */
std::string format (const char* pattern, double value);

/** The timeline position of a cell's first sample, "-" when it is beyond 64 bits (a garbage cell
    number left in a block). */
std::string positionText (std::int64_t cell, int cellSamples);

/** A 64-bit token in hexadecimal, "none" for 0. */
std::string tokenText (long long token);

} // namespace ardix::linktool
