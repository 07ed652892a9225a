/*
 * Sends formatted messages through one flushing writer, reads process figures from the system and
 * wraps text. The message functions differ only in their stream, and nothing is kept between
 * calls. Wrapping first cuts the text into alternating blank and non-blank runs, then fills each
 * line with as many as fit.
 */
#include "fab/common/console.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <vector>

namespace quillfab {

namespace {

// Uses up args: the caller starts and ends the list and must not read from it after this call.
void write_to(std::FILE* stream, const char* format, va_list args)
{
    std::vfprintf(stream, format, args);
    std::fflush(stream);
}

bool is_blank(char c)
{
    // isspace is undefined for negative values, which bytes above 127 become where char is signed.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The text cut wherever whitespace and non-whitespace meet; an empty text is
// one empty run.
std::vector<std::string> split_runs(const std::string& text)
{
    // Starting with one empty run keeps back() valid. "ab  c" becomes "ab", "  ", "c".
    std::vector<std::string> runs(1);
    for (size_t i = 0; i < text.size(); ++i) {
        if (i > 0 && is_blank(text[i - 1]) != is_blank(text[i])) {
            runs.emplace_back();
        }
        runs.back() += text[i];
    }
    return runs;
}

}  // namespace

void debug(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    write_to(stderr, format, args);
    va_end(args);
}

void post(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    write_to(stdout, format, args);
    va_end(args);
}

void uerror(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    write_to(stdout, format, args);
    va_end(args);
}

double get_cpu_time()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec) + static_cast<double>(usage.ru_utime.tv_usec) * 1e-6;
}

uint64_t get_mem_size()
{
    // The second field of statm is the resident set, in pages.
    std::ifstream statm("/proc/self/statm");
    uint64_t pages_total = 0, pages_resident = 0;
    if (!(statm >> pages_total >> pages_resident)) {
        return 0;
    }
    const long page_size = sysconf(_SC_PAGESIZE);
    // sysconf gives -1 on failure, which the unsigned cast would turn into a huge size.
    return page_size > 0 ? pages_resident * static_cast<uint64_t>(page_size) : 0;
}

void print_backtrace()
{
    std::cerr << "Warning: print_backtrace() not implemented on linux" << std::endl;
}

std::string wrap(int width, const std::string& text)
{
    const std::vector<std::string> runs = split_runs(text);
    std::string result;
    size_t i = 0;
    for (;;) {
        // Drops blanks at the start of the text and those left where the last line broke.
        while (i < runs.size() && !runs[i].empty() && is_blank(runs[i][0])) {
            ++i;
        }
        if (i >= runs.size()) {
            break;
        }
        if (!result.empty()) {
            result += "\n";
        }
        const std::string& word = runs[i];
        if (static_cast<long long>(word.size()) > width) {
            throw std::runtime_error("wrap: token is too large for a single column");
        }
        result += word;
        long long length = static_cast<long long>(word.size());
        ++i;
        // Here i stands on a blank run, taken only together with the word after it, so trailing
        // blanks are never added. With width 7, "ab  cd efg" grows from 2 to 6, then would reach
        // 10, so "efg" starts a new line.
        while (i + 1 < runs.size()) {
            length += static_cast<long long>(runs[i].size() + runs[i + 1].size());
            if (length > width) {
                break;
            }
            result += runs[i];
            result += runs[i + 1];
            i += 2;
        }
    }
    return result;
}

}  // namespace quillfab
