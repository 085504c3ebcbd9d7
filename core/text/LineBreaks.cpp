#include "core/text/LineBreaks.h"

#include <cstdint>
#include <cstring>

namespace voidpin {
namespace {

// True when any of the eight bytes of the word is a CR, an LF or a NUL: the bytes that may
// need work. Testing a word at a time keeps a large map moving at memory speed.
bool mayNeedWork(std::uint64_t word) {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t highs = 0x8080808080808080u;
    const auto hasZeroByte = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
    return (hasZeroByte(word) | hasZeroByte(word ^ (ones * '\r')) |
            hasZeroByte(word ^ (ones * '\n'))) != 0;
}

} // namespace

bool CrLfNormaliser::feed(const char* data, std::size_t size, std::string& out) {
    if (size == 0)
        return true;
    m_empty = false;
    const char* const end = data + size;
    const char* p = data;
    // The LF of a CR LF pair that the previous piece ended in the middle of.
    if (m_afterCr && *p == '\n')
        ++p;
    m_afterCr = false;

    // Bytes that stay as they are, CR LF pairs included, are copied in runs.
    const char* run = p;
    while (p < end) {
        std::uint64_t word;
        while (end - p >= 8 && (std::memcpy(&word, p, 8), !mayNeedWork(word)))
            p += 8;
        if (p == end)
            break;
        const char c = *p;
        if (c != '\r' && c != '\n' && c != '\0') {
            ++p;
            continue;
        }
        if (c == '\r' && end - p >= 2 && p[1] == '\n') {
            p += 2;
            continue;
        }
        out.append(run, static_cast<std::size_t>(p - run));
        if (c == '\0')
            return false;
        // A lone LF, or a CR not followed by an LF in this piece: both become CR LF. A CR
        // that ends the piece may yet be followed by an LF in the next one.
        out += "\r\n";
        m_afterCr = c == '\r' && p + 1 == end;
        run = ++p;
    }
    out.append(run, static_cast<std::size_t>(end - run));
    m_lastWasBreak = end[-1] == '\r' || end[-1] == '\n';
    return true;
}

} // namespace voidpin
