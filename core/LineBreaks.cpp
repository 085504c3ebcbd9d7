#include "core/LineBreaks.h"

#include <cstring>

namespace voidpin {

bool CrLfNormaliser::feed(const char* data, std::size_t size, std::string& out) {
    if (size == 0)
        return true;
    m_empty = false;
    const char* const end = data + size;
    const char* p = data;
    while (p < end) {
        // Copy the run of ordinary bytes in one piece: most of a map is ordinary bytes.
        const char* run = p;
        while (p < end && *p != '\r' && *p != '\n' && *p != '\0')
            ++p;
        if (p != run) {
            out.append(run, static_cast<std::size_t>(p - run));
            m_afterCr = false;
            m_lastWasBreak = false;
        }
        if (p == end)
            break;
        switch (*p) {
        case '\0':
            return false;
        case '\r':
            out += "\r\n";
            m_afterCr = true;
            break;
        default: // '\n': the second half of a CR LF already written, or a lone LF
            if (!m_afterCr)
                out += "\r\n";
            m_afterCr = false;
            break;
        }
        m_lastWasBreak = true;
        ++p;
    }
    return true;
}

} // namespace voidpin
