// Reading the text form of a table: the lines of a large file are shared between two threads, each
// filling its own rows, and the second part's rows are appended after the first's.
#include "MemData.h"
#include "TextFile.h"
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <QFile>
#include <QThread>
#include <thread>

#include <unistd.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

bool IsAscii(QByteArrayView bytes)
{
    const char* p = bytes.data();
    qsizetype n = bytes.size();
    for (; n >= 8; p += 8, n -= 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        if (word & 0x8080808080808080ull) return false;
    }
    for (; n > 0; ++p, --n)
        if (uchar(*p) >= 0x80) return false;
    return true;
}

// ASCII bytes as UTF-16, sixteen at a time where the processor allows.
void WidenAscii(const char* from, qsizetype n, char16_t* to)
{
    qsizetype i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 8), _mm_unpackhi_epi8(bytes, zero));
    }
#endif
    for (; i < n; ++i)
        to[i] = char16_t(uchar(from[i]));
}

bool IsAsciiBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Eight ASCII digits at `p` taken at once: their value, false when one of the bytes is not a digit.
bool EightDigits(const char* p, quint64& value)
{
    quint64 w;
    std::memcpy(&w, p, 8);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    if (((w & 0xF0F0F0F0F0F0F0F0ull) | (((w + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) >> 4)) !=
        0x3333333333333333ull)
        return false;
    w -= 0x3030303030303030ull; // a digit a byte, the first one lowest
    w = w * 10 + (w >> 8);      // pairs of digits
    w = (((w & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
         (((w >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
        32;
    value = w & 0xFFFFFFFFull;
    return true;
#else
    Q_UNUSED(value);
    return false;
#endif
}

// The digits from `p` on, added to `mantissa`; returns where they end.
const char* AddDigits(const char* p, const char* end, quint64& mantissa)
{
    quint64 eight;
    while (end - p >= 8 && EightDigits(p, eight)) {
        mantissa = mantissa * 100000000u + eight;
        p += 8;
    }
    while (p < end && unsigned(*p - '0') < 10)
        mantissa = mantissa * 10 + quint64(*p++ - '0');
    return p;
}

// A plain decimal "[-]digits[.digits]" of at most 15 digits: the integer of its digits and the power of
// ten below it are exact doubles, so one division gives the correctly rounded value, as from_chars does.
// False for any other form (the caller then parses it the general way).
bool QuickDecimal(QByteArrayView text, double& value)
{
    static constexpr double Tens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* p = text.data();
    const char* end = p + text.size();
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    const char* digits = p;
    quint64 mantissa = 0; // wraps harmlessly past 19 digits: such numbers are refused below
    p = AddDigits(p, end, mantissa);
    const qsizetype whole = p - digits;
    qsizetype fraction = 0;
    if (whole == 0) return false;
    if (p < end) {
        if (*p != '.') return false;
        const char* first = ++p;
        p = AddDigits(p, end, mantissa);
        fraction = p - first;
        if (fraction == 0 || p != end) return false;
    }
    if (whole + fraction > 15) return false;
    const double v = double(mantissa) / Tens[fraction];
    value = negative ? -v : v;
    return true;
}

} // namespace

// Reads the lines of a text file into the table. Each line is split on the delimiter's byte and each
// value decoded alone (the delimiter is ASCII, so no character of UTF-8 or Windows-1252 holds its byte):
// no text of the whole line is built. Equal folders in a row, and dates seen before, are recognised by
// their bytes. A line holding more values than the header has names goes the way of the whole line, for
// MendLine, which joins values again.
struct TTextReader
{
    TMemData& T;
    const TTextLoadOptions& Options;
    TTextLoadResult& Result;
    QList<int> ColumnField; // header column -> field index (-1: skipped)
    QList<int> Required;    // field indexes that must hold a value
    // The same, read line after line (a QList would be checked for sharing at every access).
    std::vector<int> FieldOfColumn;
    std::vector<int> RequiredFields;
    std::vector<char> Lenient; // per field: a value that cannot be converted is left empty
    qint64 LineNo = 0;
    bool HeaderRead = false;
    bool Stop = false;
    bool ReadFailed = false;                    // the file could not be read to its end
    const std::atomic<bool>* Abandon = nullptr; // set: the lines still to come are not wanted
    char DelimByte = 0; // 0: the delimiter is not ASCII, every line goes the way of the whole line
    std::vector<QByteArrayView> Raw;
    QList<QStringView> Values;
    std::vector<char16_t> Wide;
    QString Decoded;
    // Per field: the bytes of the last shared text stored and its reference.
    struct TSharedSeen
    {
        std::string Bytes;
        int Decoding = -1; // 0 ASCII, 1 UTF-8, 2 Windows-1252; -1: nothing yet
        quint32 Ref = 0;
    };
    std::vector<TSharedSeen> Shared;
    // Per field: dates already converted, by their text (ASCII, up to 16 characters). A set of two
    // places fills one cache line.
    struct TDaySeen
    {
        quint64 Text[2] = {0, 0}; // the bytes, zero after the end
        qint32 Length = -1;
        qint32 Day = 0;
        quint64 Unused = 0;
    };
    struct alignas(64) TDaySet
    {
        TDaySeen Way[2]; // the one used last first
    };
    static constexpr int DayBits = 13;
    std::vector<std::vector<TDaySet>> Days;
    std::vector<char> IsDateField;
    struct TLineDay
    {
        quint64 Text[2];
        quint64 Hash;
    };
    std::vector<TLineDay> LineDays; // by value of the line being read

    // The key of a date's text (at most 16 bytes, readable up to 16 bytes past its start: the buffer
    // has that much room after its end) and its set.
    static quint64 DayKey(QByteArrayView bytes, quint64 text[2])
    {
        const qsizetype n = bytes.size();
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        std::memcpy(text, bytes.data(), 16);
        auto keep = [](qsizetype k) {
            return k >= 8 ? ~quint64(0) : k <= 0 ? 0 : (quint64(1) << (8 * k)) - 1;
        };
        text[0] &= keep(n);
        text[1] &= keep(n - 8);
#else
        text[0] = text[1] = 0;
        std::memcpy(text, bytes.data(), size_t(n));
#endif
        return (text[0] * 0x9E3779B97F4A7C15ull) ^ (text[1] * 0xC2B2AE3D27D4EB4Full);
    }
    TDaySet& DaySetOf(int field, quint64 hash)
    {
        std::vector<TDaySet>& days = Days[size_t(field)];
        if (days.empty()) days.resize(size_t(1) << DayBits);
        return days[size_t(hash >> (64 - DayBits))];
    }

    TTextReader(TMemData& table, const TTextLoadOptions& options, TTextLoadResult& result)
        : T(table), Options(options), Result(result)
    {
        const char16_t d = T.m_format.Delimiter.unicode();
        DelimByte = d > 0 && d < 0x80 ? char(d) : 0;
        Shared.resize(size_t(T.FieldCount()));
        Days.resize(size_t(T.FieldCount()));
        for (const TMemData::Column& c : T.m_cols)
            IsDateField.push_back(c.Def.Type == TFieldType::Date);
    }

    QStringView Decode(QByteArrayView bytes, int decoding)
    {
        if (decoding == 0) {
            Wide.resize(size_t(bytes.size()));
            WidenAscii(bytes.data(), bytes.size(), Wide.data());
            return QStringView(Wide.data(), bytes.size());
        }
        if (decoding == 1) return DecodeUtf8(bytes);
        Decoded = Cp1252Text(bytes);
        return Decoded;
    }

    // Bytes that are valid UTF-8 (a value of a valid line) as UTF-16, every character kept.
    QStringView DecodeUtf8(QByteArrayView bytes)
    {
        Wide.resize(size_t(bytes.size())); // never more units than bytes
        char16_t* out = Wide.data();
        const uchar* p = reinterpret_cast<const uchar*>(bytes.data());
        const uchar* end = p + bytes.size();
        while (p < end) {
            const uint c = *p;
            if (c < 0x80) {
                *out++ = char16_t(c);
                p += 1;
            } else if (c < 0xE0) {
                *out++ = char16_t(((c & 0x1F) << 6) | (p[1] & 0x3F));
                p += 2;
            } else if (c < 0xF0) {
                *out++ = char16_t(((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
                p += 3;
            } else {
                const uint u =
                    (((c & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F)) -
                    0x10000;
                *out++ = char16_t(0xD800 + (u >> 10));
                *out++ = char16_t(0xDC00 + (u & 0x3FF));
                p += 4;
            }
        }
        return QStringView(Wide.data(), out - Wide.data());
    }

    // How the line being read decodes; worked out only when one of its values is not ASCII.
    QByteArrayView CurrentLine;
    int LineDecoding = -1;  // 1 UTF-8, 2 Windows-1252; -1: not known yet
    bool LineAscii = false; // every byte of the line is ASCII

    int DecodingOf(QByteArrayView bytes)
    {
        if (LineAscii || IsAscii(bytes)) return 0;
        if (LineDecoding < 0) LineDecoding = CurrentLine.isValidUtf8() ? 1 : 2;
        return LineDecoding;
    }

    // One value of a line into its field; false when it is not a value of the field's type.
    // `column`: the value's place in the line (for the date keys worked out by Line).
    bool Store(int row, int field, size_t column, QByteArrayView bytes)
    {
        TMemData::Column& c = T.m_cols[size_t(field)];
        switch (c.Def.Type) {
        case TFieldType::String:
            if (c.Def.Shared) {
                // Rows of one folder follow each other: the same bytes read the same way give the same text.
                TSharedSeen& seen = Shared[size_t(field)];
                if (seen.Decoding >= 0 && seen.Bytes.size() == size_t(bytes.size()) &&
                    std::memcmp(seen.Bytes.data(), bytes.data(), size_t(bytes.size())) == 0 &&
                    (seen.Decoding == 0 || seen.Decoding == DecodingOf(bytes))) {
                    c.Refs[size_t(row)] = seen.Ref;
                    c.LastRef = seen.Ref;
                    return true;
                }
                const int decoding = DecodingOf(bytes);
                T.StoreText(c, row, Decode(bytes, decoding));
                seen.Bytes.assign(bytes.data(), size_t(bytes.size()));
                seen.Decoding = decoding;
                seen.Ref = c.Refs[size_t(row)];
                return true;
            }
            if (LineAscii || IsAscii(bytes)) {
                // One character a byte, straight to the end of the arena (the row is new: nothing to free).
                const quint32 length = quint32(std::min<qsizetype>(bytes.size(), c.Width));
                TMemData::TextRef& r = c.Texts[size_t(row)];
                r.Offset = quint32(c.Arena.size());
                r.Length = length;
                c.Arena.resize(c.Arena.size() + length);
                WidenAscii(bytes.data(), length, c.Arena.data() + r.Offset);
                return true;
            }
            T.StoreText(c, row, Decode(bytes, DecodingOf(bytes)));
            return true;
        case TFieldType::Float: {
            if (!LineAscii && !IsAscii(bytes)) break;
            QByteArrayView text = bytes;
            while (!text.isEmpty() && IsAsciiBlank(text.front()))
                text = text.sliced(1);
            while (!text.isEmpty() && IsAsciiBlank(text.back()))
                text.chop(1);
            double v = 0;
            if (!QuickDecimal(text, v)) break;
            c.Floats[size_t(row)] = v;
            return true;
        }
        case TFieldType::Date: {
            if (bytes.size() > qsizetype(sizeof(TDaySeen::Text)) || (!LineAscii && !IsAscii(bytes))) break;
            const quint64* text = LineDays[column].Text;
            TDaySeen* set = DaySetOf(field, LineDays[column].Hash).Way;
            auto same = [&](const TDaySeen& d) {
                return d.Length == bytes.size() && d.Text[0] == text[0] && d.Text[1] == text[1];
            };
            if (!same(set[0])) {
                if (same(set[1])) {
                    std::swap(set[0], set[1]);
                } else {
                    const bool ok = T.ParseInto(row, field, Decode(bytes, 0));
                    set[1] = set[0];
                    set[0].Text[0] = text[0];
                    set[0].Text[1] = text[1];
                    set[0].Length = qint32(bytes.size());
                    set[0].Day = ok ? c.Days[size_t(row)] : std::numeric_limits<qint32>::min();
                }
            }
            const TDaySeen& slot = set[0];
            if (slot.Day == std::numeric_limits<qint32>::min()) return false;
            c.Days[size_t(row)] = slot.Day;
            return true;
        }
        default:
            break;
        }
        return T.ParseInto(row, field, Decode(bytes, DecodingOf(bytes)));
    }

    void Header(QByteArrayView bytes)
    {
        if (bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
        const QString header = DecodeTextLine(bytes);
        int matched = 0;
        for (QStringView name : QStringView(header).split(T.m_format.Delimiter)) {
            const int f = T.FieldIndex(name.trimmed());
            // A field named twice takes the first column only.
            const bool dup = f >= 0 && ColumnField.contains(f);
            ColumnField << (dup ? -1 : f);
            if (f >= 0 && !dup) ++matched;
        }
        for (const QString& name : Options.RequiredFields) {
            const int f = T.FieldIndex(name);
            if (f < 0 || !ColumnField.contains(f)) matched = 0;
            Required << f;
        }
        FieldOfColumn.assign(ColumnField.cbegin(), ColumnField.cend());
        RequiredFields.assign(Required.cbegin(), Required.cend());
        Lenient.assign(size_t(T.FieldCount()), 0);
        for (const QString& name : Options.LenientFields) {
            const int f = T.FieldIndex(name);
            if (f >= 0) Lenient[size_t(f)] = 1;
        }
        Result.HeaderOk = matched > 0;
        if (!Result.HeaderOk) Stop = true;
    }

    // For a reader of the lines after another's: the columns as that reader's header gave them.
    void TakeHeaderOf(const TTextReader& first)
    {
        ColumnField = first.ColumnField;
        Required = first.Required;
        FieldOfColumn = first.FieldOfColumn;
        RequiredFields = first.RequiredFields;
        Lenient = first.Lenient;
        Result.HeaderOk = first.Result.HeaderOk;
        HeaderRead = true;
    }

    // The values of the line, split on the delimiter's byte; false when the line holds more values than
    // there are columns (left to the whole-line way). Also tells whether the whole line is ASCII. The line
    // must be readable 16 bytes past its end (it lies in the reading buffer, which has that room).
    bool SplitRaw(QByteArrayView bytes)
    {
        Raw.clear();
        const char* p = bytes.data();
        const qsizetype n = bytes.size();
        qsizetype start = 0;
#ifdef __SSE2__
        // Sixteen bytes at a time: a bit for each delimiter, a bit for each byte past ASCII.
        const __m128i delim = _mm_set1_epi8(DelimByte);
        unsigned high = 0;
        for (qsizetype i = 0; i < n; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const unsigned inside = n - i >= 16 ? 0xFFFFu : (1u << (n - i)) - 1;
            high |= unsigned(_mm_movemask_epi8(v)) & inside;
            for (unsigned m = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, delim))) & inside; m; m &= m - 1) {
                const qsizetype at = i + __builtin_ctz(m);
                Raw.emplace_back(p + start, at - start);
                start = at + 1;
            }
        }
        LineAscii = high == 0;
#else
        for (qsizetype i = 0; i < n; ++i)
            if (p[i] == DelimByte) {
                Raw.emplace_back(p + start, i - start);
                start = i + 1;
            }
        LineAscii = IsAscii(bytes);
#endif
        // A delimiter at the very end closes the last value and opens none.
        if (start < n) Raw.emplace_back(p + start, n - start);
        while (Raw.size() > FieldOfColumn.size() && Raw.back().isEmpty())
            Raw.pop_back();
        return Raw.size() <= FieldOfColumn.size();
    }

    // A value of `field` that could not be converted: true when the field may stay empty (it is emptied).
    bool LeaveEmpty(int row, int field)
    {
        if (!Lenient[size_t(field)]) return false;
        T.SetNull(row, field);
        ++Result.ValuesLeftEmpty;
        return true;
    }

    // The row built, checked as every row is; false: a bad line (the row is taken back out).
    bool Keep(int row, bool bad)
    {
        for (int f : RequiredFields)
            if (!bad && f >= 0 && T.IsNull(row, f)) bad = true;
        if (!bad && Options.AcceptRow && !Options.AcceptRow(T, row)) bad = true;
        if (bad) T.DropLastRow();
        return !bad;
    }

    // The way of the whole line: one text, values as views into it, MendLine when there are too many.
    bool WholeLine(QByteArrayView bytes)
    {
        const QString line = DecodeTextLine(bytes);
        Values.resize(0);
        QStringView rest(line);
        const QChar delim = T.m_format.Delimiter;
        while (!rest.isEmpty()) {
            const qsizetype at = rest.indexOf(delim);
            if (at < 0) {
                Values << rest;
                break;
            }
            Values << rest.left(at);
            rest = rest.sliced(at + 1);
        }
        while (Values.size() > ColumnField.size() && Values.back().isEmpty())
            Values.removeLast();
        if (Values.size() > ColumnField.size()) {
            if (Options.MendLine && Options.MendLine(Values, ColumnField) &&
                Values.size() <= ColumnField.size())
                ++Result.LinesMended;
            else
                return false;
        }
        const int row = T.RecordCount();
        T.PushNullRow();
        bool bad = false;
        for (qsizetype i = 0; i < Values.size() && !bad; ++i) {
            const int f = FieldOfColumn[size_t(i)];
            if (f < 0 || Values[i].isEmpty()) continue;
            if (!T.ParseInto(row, f, Values[i])) bad = !LeaveEmpty(row, f);
        }
        return Keep(row, bad);
    }

    void Line(QByteArrayView bytes)
    {
        ++LineNo;
        if (bytes.endsWith('\r')) bytes.chop(1);
        if (!HeaderRead) {
            HeaderRead = true;
            return Header(bytes);
        }
        if (bytes.isEmpty()) return;
        bool ok;
        if (DelimByte && SplitRaw(bytes)) {
            CurrentLine = bytes;
            LineDecoding = -1;
            // The keys of the line's dates, and their places fetched while the other values are stored.
            if (LineDays.size() < Raw.size()) LineDays.resize(Raw.size());
            for (size_t i = 0; i < Raw.size(); ++i) {
                const int f = FieldOfColumn[i];
                if (f >= 0 && IsDateField[size_t(f)] && !Raw[i].isEmpty() && Raw[i].size() <= 16) {
                    TLineDay& d = LineDays[i];
                    d.Hash = DayKey(Raw[i], d.Text);
#if defined(__GNUC__)
                    __builtin_prefetch(&DaySetOf(f, d.Hash), 1);
#endif
                }
            }
            const int row = T.RecordCount();
            T.PushNullRow();
            bool bad = false;
            for (size_t i = 0; i < Raw.size() && !bad; ++i) {
                const int f = FieldOfColumn[i];
                if (f < 0 || Raw[i].isEmpty()) continue;
                if (!Store(row, f, i, Raw[i])) bad = !LeaveEmpty(row, f);
            }
            ok = Keep(row, bad);
        } else {
            ok = WholeLine(bytes);
        }
        if (ok) {
            ++Result.RowsRead;
            return;
        }
        if (Result.BadLineNumber == 0) Result.BadLineNumber = LineNo;
        if (Options.BadLines == TBadLinePolicy::SkipLine) {
            ++Result.LinesSkipped;
        } else {
            Result.Stopped = true;
            Stop = true;
        }
    }

    // Reads lines until the end, a stop or `End`, from `fetch(buffer, size, fileOffset)` (bytes read,
    // 0 at the end of the file, < 0 on an error); `offset` is the file offset of the first byte it gives.
    // `afterHeader(offset of the next line)` runs once the header line is read and may set End (which
    // must lie at the start of a line).
    template <typename Fetch, typename AfterHeader>
    void ReadLines(Fetch&& fetch, qint64 offset, qint64 fileSize, AfterHeader&& afterHeader)
    {
        // One buffer, filled by plain reads; the piece of a line cut by the end of a read moves to its start.
        // 16 bytes more than it is filled with: a value at the end may be read as a whole (DayKey).
        constexpr qsizetype Slack = 16;
        qsizetype capacity = qsizetype(1) << 17;
        QByteArray buffer(capacity + Slack, Qt::Uninitialized);
        qsizetype held = 0;
        qint64 bufferAt = offset; // file offset of buffer[0]
        const qint64 linesBefore = LineNo;
        const int rowsBefore = T.RecordCount();
        bool reserved = false;
        while (!Stop && !(Abandon && Abandon->load(std::memory_order_relaxed))) {
            qint64 room = capacity - held;
            if (End >= 0) room = std::min(room, End - (bufferAt + held));
            const qint64 got = room > 0 ? fetch(buffer.data() + held, room, bufferAt + held) : 0;
            if (got < 0) {
                ReadFailed = true;
                break;
            }
            const bool atEnd = got == 0;
            held += got;
            const char* data = buffer.constData();
            qsizetype start = 0;
            while (!Stop) {
                const char* nl =
                    static_cast<const char*>(std::memchr(data + start, '\n', size_t(held - start)));
                if (!nl) break;
                const qsizetype at = nl - data;
                const bool header = !HeaderRead;
                Line(QByteArrayView(data + start, at - start));
                start = at + 1;
                if (header && !Stop) {
                    afterHeader(bufferAt + start);
                    // What was read past the end is left to the reader of the lines after it.
                    if (End >= 0 && bufferAt + held > End) held = qsizetype(End - bufferAt);
                }
            }
            const qint64 lines = LineNo - linesBefore;
            if (!reserved && !atEnd && lines > 16 && fileSize > 0) {
                // The rows still to come (to the end of the file, whoever reads them), judged by the
                // lines read so far: room for them at once.
                reserved = true;
                const qint64 next = bufferAt + start;
                const double perLine = double(next - offset) / double(lines);
                const qsizetype rowsRead = T.RecordCount() - rowsBefore;
                double chars = 0;
                for (const TMemData::Column& c : T.m_cols)
                    if (c.Def.Type == TFieldType::String && !c.Def.Shared && rowsRead > 0)
                        chars = std::max(chars, double(c.Arena.size()) / double(T.RecordCount()));
                const double rest = double(fileSize - next) / std::max(1.0, perLine);
                if (rest > 0 && rest < 1e9) T.ReserveRows(qsizetype(rest * 1.05) + 16, chars * 1.3 + 2);
            }
            if (atEnd) {
                if (!Stop && start < held) Line(QByteArrayView(data + start, held - start));
                break;
            }
            held -= start;
            bufferAt += start;
            std::memmove(buffer.data(), buffer.constData() + start, size_t(held));
            if (held == capacity) { // a line longer than the buffer
                capacity *= 2;
                buffer.resize(capacity + Slack);
            }
        }
    }
    qint64 End = -1; // file offset where the lines of this reader end (-1: the end of the file)
};

namespace {

// The offset just past the first line end at or after `from`, -1 when there is none before `size`.
qint64 NextLineStart(int fd, qint64 from, qint64 size)
{
    char block[1 << 16];
    for (qint64 at = from; at < size;) {
        const ssize_t got = ::pread(fd, block, size_t(std::min<qint64>(sizeof block, size - at)), at);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return -1;
        if (const void* nl = std::memchr(block, '\n', size_t(got)))
            return at + (static_cast<const char*>(nl) - block) + 1;
        at += got;
    }
    return -1;
}

} // namespace

// The reading of the second half of a file, on a thread of its own, into a table of its own.
struct TTextPart
{
    TMemData Table;
    TTextLoadResult Result;
    TTextReader Reader;
    std::atomic<bool> Abandon{false};
    std::exception_ptr Failure;
    std::thread Thread;

    TTextPart(const TMemData& whole, const TTextReader& first, const TTextLoadOptions& options)
        : Table(whole.m_fields), Reader(Table, options, Result)
    {
        Table.SetTextFormat(whole.m_format);
        Reader.TakeHeaderOf(first);
        Reader.Abandon = &Abandon;
        Result.Opened = true;
    }

    void Run(int fd, qint64 from, qint64 fileSize)
    {
        try {
            auto fetch = [fd](char* to, qint64 size, qint64 at) -> qint64 {
                for (;;) {
                    const ssize_t got = ::pread(fd, to, size_t(size), at);
                    if (got >= 0 || errno != EINTR) return got;
                }
            };
            Reader.ReadLines(fetch, from, fileSize, [](qint64) {});
        } catch (...) {
            // The part may hold a half-built row: the failure goes on to the caller, as on one thread.
            Failure = std::current_exception();
        }
    }

    // Also when the first reader fails: the thread ends before its table goes.
    ~TTextPart()
    {
        Abandon.store(true, std::memory_order_relaxed);
        if (Thread.joinable()) Thread.join();
    }
};

TTextLoadResult TMemData::LoadFromTextFile(const QString& fileName, const TTextLoadOptions& options)
{
    TTextLoadResult result;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return result;
    result.Opened = true;

    DisableControls();
    TTextReader reader(*this, options, result);
    const qint64 fileSize = file.size();
    std::unique_ptr<TTextPart> part;
    // Once the header is known: a long enough file is cut at the first line end past the middle of its
    // lines, and the lines after the cut go to a second reader.
    auto afterHeader = [&](qint64 body) {
        const qint64 from = options.TwoThreadsFrom >= 0        ? options.TwoThreadsFrom
                            : QThread::idealThreadCount() >= 2 ? TTextLoadOptions::TwoThreadsDefault
                                                               : std::numeric_limits<qint64>::max();
        if (file.isSequential() || fileSize - body < std::max<qint64>(from, 1)) return;
        const int fd = file.handle();
        const qint64 cut = NextLineStart(fd, body + (fileSize - body) / 2, fileSize);
        if (cut <= body || cut >= fileSize) return;
        try {
            part = std::make_unique<TTextPart>(*this, reader, options);
            TTextPart* p = part.get();
            p->Thread = std::thread([p, fd, cut, fileSize] { p->Run(fd, cut, fileSize); });
        } catch (...) {
            part.reset(); // no second thread: this reader reads every line
            return;
        }
        reader.End = cut;
    };
    reader.ReadLines([&file](char* to, qint64 size, qint64) { return file.read(to, size); }, 0, fileSize,
                     afterHeader);
    result.Readers = part ? 2 : 1;
    if (part) {
        // The second half follows only a first half read to its end.
        const bool whole = !reader.Stop && !reader.ReadFailed;
        if (!whole) part->Abandon.store(true, std::memory_order_relaxed);
        part->Thread.join();
        if (part->Failure) std::rethrow_exception(part->Failure);
        if (whole) {
            const TTextLoadResult& r = part->Result;
            TakeRowsOf(part->Table);
            result.RowsRead += r.RowsRead;
            result.LinesSkipped += r.LinesSkipped;
            result.LinesMended += r.LinesMended;
            result.ValuesLeftEmpty += r.ValuesLeftEmpty;
            result.Stopped = r.Stopped;
            if (result.BadLineNumber == 0 && r.BadLineNumber != 0)
                result.BadLineNumber = reader.LineNo + r.BadLineNumber;
        }
        part.reset();
    }
    if (!IsEmpty() && m_current < 0) {
        m_current = 0;
        m_eof = m_bof = false;
    }
    EnableControls();
    return result;
}
