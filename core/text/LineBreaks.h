#pragma once

#include <cstddef>
#include <string>

namespace voidpin {

// Turns a text fed in pieces into one with CR LF line breaks: a CR LF stays as it is, and
// every other CR and every LF not preceded by a CR becomes CR LF. A CR at the end of one
// piece and an LF at the start of the next still make one pair.
class CrLfNormaliser {
public:
    // Appends the normalised form of the piece to `out`. Returns false, having appended
    // nothing past it, at a NUL byte, which the text may not hold.
    bool feed(const char* data, std::size_t size, std::string& out);

    bool empty() const { return m_empty; }
    // True when the text so far ends with a line break (after normalisation, with CR LF).
    bool endsWithLineBreak() const { return m_lastWasBreak; }

private:
    bool m_afterCr = false; // the previous byte was a CR, already written as CR LF
    bool m_lastWasBreak = false;
    bool m_empty = true;
};

} // namespace voidpin
