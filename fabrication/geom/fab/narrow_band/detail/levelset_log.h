#pragma once
// Internal: the progress lines of the level set. Each is one line on standard
// output that starts with "fab/geom/levelset-3d:", the source line and a
// blank, with numbers in the C locale's default stream format.

#include <locale>
#include <sstream>

namespace quillfab {
namespace detail {

class levelset_log_line
{
public:
    explicit levelset_log_line(int line);
    ~levelset_log_line();
    levelset_log_line(const levelset_log_line&) = delete;
    levelset_log_line& operator=(const levelset_log_line&) = delete;

    template <class T>
    levelset_log_line& operator<<(const T& value)
    {
        m_text << value;
        return *this;
    }

private:
    std::ostringstream m_text;
};

}  // namespace detail
}  // namespace quillfab

#define LEVELSET_LOG ::quillfab::detail::levelset_log_line(__LINE__)
