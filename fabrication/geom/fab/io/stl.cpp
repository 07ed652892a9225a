#include "fab/io/stl.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <stdexcept>

#include "fab/common/console.h"
#include "fab/basics/bounding_box.h"
#include "fab/basics/unicode.h"
#include "fab/io/file_output.h"
#include "quill/ClassicLocale.h"
#include "quill/Format.h"

namespace quillfab {

namespace {

using point3 = quill::Vector<double, 3>;

constexpr size_t kProbeBytes = 1024;
constexpr size_t kBinaryHeaderBytes = 80;
constexpr size_t kBinaryRecordBytes = 50;
constexpr int kMaxToken = 1023;
/// Text held by the tokenizer: one token of the longest accepted length and
/// the delimiter that ends it.
constexpr size_t kTokenText = kMaxToken + 1;

/// Written into every binary file: a fixed text that names no local path and
/// does not begin with "solid", so no reader takes the file for ASCII.
constexpr char kBinaryHeader[] = "binary STL written by quillfab";

/// Whether the name converts from UTF-8 (strictly, as the wide-name
/// conversion does). A name that does not is opened as "", which fails.
bool converts(const std::string& name)
{
    std::vector<BwxUtil::UTF16> wide(name.size() + 1);
    const auto* source = reinterpret_cast<const BwxUtil::UTF8*>(name.data());
    BwxUtil::UTF16* target = wide.data();
    return BwxUtil::UTF8toUTF16(&source, source + name.size(), &target, wide.data() + wide.size(),
                                BwxUtil::StrictConversion) == BwxUtil::ConvOK;
}

FILE* open_utf8(const std::string& name, const char* mode)
{
    return std::fopen(converts(name) ? name.c_str() : "", mode);
}

/// Closes the file when the scope ends.
struct file_closer
{
    FILE* f;
    ~file_closer()
    {
        if (f) std::fclose(f);
    }
};

void centre_solid(solid_t& solid)
{
    if (solid.triangles.empty()) return;
    const box_t<3> box = bounding_box(solid.triangles);
    const point3 c = (box.min + box.max) * 0.5;
    for (triangle_t<3>& t : solid.triangles) {
        t.p0 -= c;
        t.p1 -= c;
        t.p2 -= c;
    }
}

uint32_t read_u32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

float read_f32(const unsigned char* p)
{
    const uint32_t bits = read_u32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

void put_u32(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

void put_f32(unsigned char* p, double v)
{
    const float f = static_cast<float>(v);
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    put_u32(p, bits);
}

point3 read_point(const unsigned char* p)
{
    return point3(read_f32(p), read_f32(p + 4), read_f32(p + 8));
}

/// Whether the bytes read as text: printable ASCII, text whitespace (tab to
/// carriage return) and whole UTF-8 sequences of other characters (one cut
/// off by the end of the bytes counts). The float fields and small counts of
/// a binary STL hold bytes no text has.
bool looks_like_text(const unsigned char* p, size_t n)
{
    for (size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if ((c >= 0x20 && c < 0x7F) || (c >= '\t' && c <= '\r')) {
            ++i;
            continue;
        }
        size_t follow = 0;
        if (c >= 0xC2 && c <= 0xDF) follow = 1;
        else if (c >= 0xE0 && c <= 0xEF) follow = 2;
        else if (c >= 0xF0 && c <= 0xF4) follow = 3;
        else return false;
        for (size_t k = 1; k <= follow && i + k < n; ++k)
            if ((p[i + k] & 0xC0) != 0x80) return false;
        i += follow + 1;
    }
    return true;
}

/// Binary when the size matches the stored count exactly; otherwise ASCII
/// when the probe reads as text (UTF-8 too), else binary when a byte of the
/// probe has its high bit set.
bool looks_binary(const unsigned char* probe, size_t n, long long file_size)
{
    if (file_size >= 84 && n >= 84) {
        const unsigned long long count = read_u32(probe + kBinaryHeaderBytes);
        if (static_cast<unsigned long long>(file_size) == 84 + kBinaryRecordBytes * count) return true;
    }
    if (looks_like_text(probe, n)) return false;
    for (size_t i = 0; i < n; ++i)
        if (probe[i] & 0x80) return true;
    return false;
}

/// What a text file that is no STL solid is refused with: it is no binary
/// STL of its size either.
std::string not_an_stl_text(const std::string& name, const unsigned char* probe, size_t n, long long file_size)
{
    std::string text = quill::format_helper(
        "\"%s\" holds text that is not an STL solid (it does not start with \"solid\"), nor a binary STL",
        name.c_str());
    if (file_size >= 0 && file_size < 84) {
        text += quill::format_helper(" (its %lld bytes are fewer than the 84 of a binary STL's header and facet count)",
                                     file_size);
    } else if (n >= 84) {
        text += quill::format_helper(" (its header would count %u facets; its %lld bytes hold %llu)",
                                     read_u32(probe + kBinaryHeaderBytes), file_size,
                                     static_cast<unsigned long long>(file_size - 84) / kBinaryRecordBytes);
    }
    return text;
}

solid_list read_binary(const std::string& name, bool centre)
{
    FILE* f = open_utf8(name, "rb");
    if (!f) {
        post("Unable to open %s\n", name.c_str());
        return {};
    }
    file_closer closer{f};
    solid_list solids;
    auto solid = boost::shared_ptr<solid_t>(new solid_t);
    solids.push_back(solid);

    unsigned char head[84];
    if (std::fread(head, 1, sizeof head, f) == sizeof head) {
        const uint32_t count = read_u32(head + kBinaryHeaderBytes);
        struct stat st;
        if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode)) {
            const unsigned long long size = static_cast<unsigned long long>(st.st_size);
            const unsigned long long fit = (size - 84) / kBinaryRecordBytes;
            // A text file given an STL name: its "count" is text too and
            // disagrees with the size, and its "facets" would be letters.
            if (count != fit && looks_like_text(head, sizeof head))
                throw std::runtime_error(not_an_stl_text(name, head, sizeof head, st.st_size));
            // Far more facets than the file could hold even five times over:
            // the count is not to be believed, nor is what follows it.
            if (count > (size / kBinaryRecordBytes) * 5)
                throw std::runtime_error(quill::format_helper(
                    "\"%s\" is damaged: its header counts %u facets, but the file holds %llu", name.c_str(), count,
                    fit));
            // Reserve no more than the file can hold, whatever it claims.
            solid->triangles.reserve(std::min<unsigned long long>(count, fit));
        }
        constexpr size_t kChunk = 4096;
        std::vector<unsigned char> buffer(kChunk * kBinaryRecordBytes);
        uint32_t left = count;
        while (left > 0) {
            const size_t want = std::min<size_t>(left, kChunk);
            const size_t got = std::fread(buffer.data(), kBinaryRecordBytes, want, f);
            for (size_t i = 0; i < got; ++i) {
                const unsigned char* r = buffer.data() + i * kBinaryRecordBytes;
                solid->triangles.push_back({read_point(r + 12), read_point(r + 24), read_point(r + 36)});
            }
            left -= static_cast<uint32_t>(got);
            if (got < want) break;
        }
    }
    if (centre) centre_solid(*solid);
    return solids;
}

/// The words of an ASCII STL file, cut out in place in one fixed buffer.
class stl_tokenizer_t
{
public:
    explicit stl_tokenizer_t(FILE* f) : m_file(f) { m_buffer[0] = 0; }

    /// The next token, or nullptr at the end of the file.
    const char* next()
    {
        for (;;) {
            while (m_pos < m_len && is_delimiter(m_buffer[m_pos])) ++m_pos;
            if (m_pos < m_len) break;
            if (m_eof) return nullptr;
            refill();
        }
        m_line_end = false;
        size_t start = m_pos;
        for (;;) {
            size_t end = start;
            while (end < m_len && !is_delimiter(m_buffer[end])) ++end;
            if (end < m_len) {
                m_line_end = is_line_end(m_buffer[end]);
                m_buffer[end] = 0;
                m_pos = end + 1;
                return m_buffer + start;
            }
            if (m_eof) {
                m_pos = m_len;
                return end == start ? nullptr : m_buffer + start;
            }
            if (start == 0 && m_len > 0)
                throw std::runtime_error(quill::format_helper("token longer than %d characters", kMaxToken));
            m_pos = start;
            refill();
            start = 0;
        }
    }

    /// Moves past the end of the current line.
    void skip_line()
    {
        if (m_line_end) {
            m_line_end = false;
            return;
        }
        for (;;) {
            while (m_pos < m_len && !is_line_end(m_buffer[m_pos])) ++m_pos;
            if (m_pos < m_len || m_eof) return;
            refill();
        }
    }

    void expect(const char* word)
    {
        const char* token = next();
        if (!token || std::strcmp(token, word) != 0)
            throw std::runtime_error(quill::format_helper("parser expected %s, got %s", word, describe(token).c_str()));
    }

    double number()
    {
        const char* token = next();
        if (!token) throw std::runtime_error("expected float, got EOF");
        char* end = nullptr;
        const double value = std::strtod(token, &end);
        if (end == token || *end != 0)
            throw std::runtime_error(quill::format_helper("expected float, got %s", token));
        return value;
    }

    point3 point()
    {
        const double x = number();
        const double y = number();
        const double z = number();
        return point3(x, y, z);
    }

    /// A token for messages: "<eof>" for none, else its first 20 characters
    /// with line feeds and characters other than letters, digits and blanks
    /// shown as '?'.
    static std::string describe(const char* token)
    {
        if (!token) return "<eof>";
        std::string text(token, strnlen(token, 20));
        for (char& c : text) {
            const auto u = static_cast<unsigned char>(c);
            const bool plain = (u < 0x80) && (std::isalnum(u) || std::isspace(u));
            if (c == '\n' || !plain) c = '?';
        }
        return text;
    }

private:
    static bool is_delimiter(char c)
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    }
    static bool is_line_end(char c) { return c == '\r' || c == '\n' || c == '\f'; }

    /// Moves the unread text to the front and reads as much as fits after it.
    void refill()
    {
        const size_t kept = m_len - m_pos;
        std::memmove(m_buffer, m_buffer + m_pos, kept);
        m_len = kept;
        m_pos = 0;
        const size_t want = kTokenText - kept;
        const size_t got = std::fread(m_buffer + kept, 1, want, m_file);
        m_len += got;
        m_buffer[m_len] = 0;
        if (got < want) {
            if (std::ferror(m_file)) throw std::runtime_error(std::strerror(errno));
            m_eof = true;
        }
    }

    FILE* m_file;
    char m_buffer[kTokenText + 1];
    size_t m_pos = 0;
    size_t m_len = 0;
    bool m_eof = false;
    bool m_line_end = false;
};

triangle_t<3> read_ascii_loop(stl_tokenizer_t& tokens)
{
    tokens.expect("outer");
    tokens.expect("loop");
    point3 corners[3];
    int n = 0;
    for (;;) {
        const char* token = tokens.next();
        if (token && std::strcmp(token, "endloop") == 0) {
            if (n != 3) throw std::runtime_error(quill::format_helper("expected a triangle, got %d vertices", n));
            return {corners[0], corners[1], corners[2]};
        }
        if (!token || std::strcmp(token, "vertex") != 0)
            throw std::runtime_error(
                quill::format_helper("expected endloop or vertex, got %s", stl_tokenizer_t::describe(token).c_str()));
        if (n == 3) throw std::runtime_error(quill::format_helper("expected a triangle, got %d vertices", 4));
        corners[n++] = tokens.point();
    }
}

boost::shared_ptr<solid_t> read_ascii_solid(stl_tokenizer_t& tokens, bool centre)
{
    auto solid = boost::shared_ptr<solid_t>(new solid_t);
    tokens.skip_line();
    for (;;) {
        const char* token = tokens.next();
        if (!token || std::strcmp(token, "endsolid") == 0) break;
        if (std::strcmp(token, "facet") != 0)
            throw std::runtime_error(
                quill::format_helper("expected facet or endsolid, got %s", stl_tokenizer_t::describe(token).c_str()));
        tokens.expect("normal");
        tokens.point();
        const triangle_t<3> tri = read_ascii_loop(tokens);
        tokens.expect("endfacet");
        solid->triangles.push_back(tri);
    }
    tokens.skip_line();
    if (centre) centre_solid(*solid);
    return solid;
}

solid_list read_ascii(const std::string& name, bool centre, const unsigned char* probe, size_t n,
                      long long file_size)
{
    FILE* f = open_utf8(name, "r");
    if (!f) {
        uerror("stl_parser: Unable to open %s for reading\n", name.c_str());
        return {};
    }
    file_closer closer{f};
    quill::classic_locale_scope c_numbers;
    solid_list solids;
    stl_tokenizer_t tokens(f);
    bool no_solid = false;
    try {
        for (;;) {
            const char* token = tokens.next();
            if (!token || std::strcmp(token, "solid") != 0) {
                no_solid = solids.empty();
                break;
            }
            solids.push_back(read_ascii_solid(tokens, centre));
        }
    } catch (const std::runtime_error& e) {
        std::cerr << "failed to parse " << name << ": " << e.what() << "\n";
    }
    // Text that does not start with "solid" holds no STL at all.
    if (no_solid) throw std::runtime_error(not_an_stl_text(name, probe, n, file_size));
    return solids;
}

void write_binary(file_output_t& out, const std::vector<triangle_t<3>>& triangles)
{
    if (triangles.size() > UINT32_MAX)
        throw std::runtime_error(quill::format_helper("cannot write %zu triangles to binary STL '%s'",
                                                      triangles.size(), out.target.c_str()));
    unsigned char head[84];
    std::memset(head, ' ', kBinaryHeaderBytes);
    std::memcpy(head, kBinaryHeader, sizeof kBinaryHeader - 1);
    put_u32(head + kBinaryHeaderBytes, static_cast<uint32_t>(triangles.size()));
    out.write(head, sizeof head);

    constexpr size_t kChunk = 4096;
    std::vector<unsigned char> buffer;
    buffer.reserve(kChunk * kBinaryRecordBytes);
    for (size_t i = 0; i < triangles.size(); ++i) {
        const triangle_t<3>& t = triangles[i];
        unsigned char r[kBinaryRecordBytes] = {};
        const point3 values[4] = {t.normal(), t.p0, t.p1, t.p2};
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < 3; ++j) put_f32(r + 12 * k + 4 * j, values[k][j]);
        buffer.insert(buffer.end(), r, r + kBinaryRecordBytes);
        if (buffer.size() == kChunk * kBinaryRecordBytes) {
            out.write(buffer.data(), buffer.size());
            buffer.clear();
        }
    }
    out.write(buffer.data(), buffer.size());
}

void write_ascii(file_output_t& out, const std::vector<triangle_t<3>>& triangles)
{
    quill::classic_locale_scope c_numbers;
    auto check = [&](int written) {
        if (written < 0) out.fail(errno);
    };
    check(std::fprintf(out.file, "solid %s\n", out.target.c_str()));
    for (const triangle_t<3>& t : triangles) {
        const point3 n = t.normal();
        check(std::fprintf(out.file,
                           "  facet normal %.17g %.17g %.17g\n    outer loop\n"
                           "      vertex %.17g %.17g %.17g\n      vertex %.17g %.17g %.17g\n"
                           "      vertex %.17g %.17g %.17g\n    endloop\n  endfacet\n",
                           n[0], n[1], n[2], t.p0[0], t.p0[1], t.p0[2], t.p1[0], t.p1[1], t.p1[2], t.p2[0], t.p2[1],
                           t.p2[2]));
    }
    check(std::fprintf(out.file, "endsolid\n"));
}

}  // namespace

void solid_t::scale(double factor)
{
    for (triangle_t<3>& t : triangles) {
        t.p0 *= factor;
        t.p1 *= factor;
        t.p2 *= factor;
    }
}

solid_list stl_parser(const std::string& name, bool centre)
{
    FILE* f = open_utf8(name, "rb");
    if (!f)
        throw std::runtime_error(quill::format_helper("cannot open \"%s\": %s", name.c_str(), std::strerror(errno)));
    unsigned char probe[kProbeBytes];
    size_t n = 0;
    long long size = -1;
    {
        file_closer closer{f};
        errno = 0;
        n = std::fread(probe, 1, sizeof probe, f);
        if (n == 0) {
            const int error = errno;
            throw std::runtime_error(quill::format_helper("error determining type of file \"%s\": %s", name.c_str(),
                                                          error != 0 ? std::strerror(error) : "the file is empty"));
        }
        struct stat st;
        if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode)) size = st.st_size;
    }
    return looks_binary(probe, n, size) ? read_binary(name, centre) : read_ascii(name, centre, probe, n, size);
}

void write_stl(const std::string& path, const std::vector<triangle_t<3>>& triangles, bool binary)
{
    file_output_t out(path, binary);
    if (binary) write_binary(out, triangles);
    else write_ascii(out, triangles);
    out.commit();
}

}  // namespace quillfab
