// The text form of a table: a header line of field names, then one line per row, values separated by
// the delimiter; every save goes through a temporary file and a rename.
#include "MemData.h"
#include "TextFile.h"
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <QFile>
#include <QSaveFile>

#include <sys/mman.h>

namespace {

bool HasLineBreak(QStringView s)
{
    for (QChar c : s)
        if (c == u'\n' || c == u'\r') return true;
    return false;
}

} // namespace

// ---- Text save

TTextSaveResult TMemData::SaveToTextFile(const QString& fileName) const
{
    TTextSaveResult result;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        result.Error = file.errorString();
        return result;
    }
    const QChar delim = m_format.Delimiter;
    QString buf;
    constexpr qsizetype Flush = 1 << 19;
    buf.reserve(Flush + 4096);
    bool writeOk = true;
    auto flush = [&] {
        if (buf.isEmpty()) return;
        const QByteArray bytes = buf.toUtf8();
        if (file.write(bytes) != bytes.size()) writeOk = false;
        buf.resize(0);
    };

    for (int i = 0; i < FieldCount(); ++i) {
        if (i > 0) buf += delim;
        buf += m_fields[i].Name;
    }
    buf += u"\r\n";

    // Dates repeat a lot in a list of files: each day is formatted once.
    QHash<qint32, QString> dayText;
    for (int row = 0; row < RecordCount() && writeOk; ++row) {
        bool broken = false;
        for (int f = 0; f < FieldCount() && !broken; ++f)
            if (m_fields[f].Type == TFieldType::String) broken = HasLineBreak(StringView(row, f));
        if (broken) {
            ++result.RowsLeftOut;
            continue;
        }
        for (int f = 0; f < FieldCount(); ++f) {
            if (f > 0) buf += delim;
            if (IsNull(row, f)) continue;
            const Column& c = m_cols[size_t(f)];
            switch (c.Def.Type) {
            case TFieldType::String:
                buf += StringView(row, f);
                break;
            case TFieldType::Float: {
                char tmp[64];
                const auto r = std::to_chars(tmp, tmp + sizeof tmp, c.Floats[size_t(row)],
                                             std::chars_format::general, 15);
                buf += QLatin1String(tmp, r.ptr - tmp);
                break;
            }
            case TFieldType::Date: {
                const qint32 day = c.Days[size_t(row)];
                auto it = dayText.constFind(day);
                if (it == dayText.constEnd()) {
                    if (dayText.size() > 100000) dayText.clear();
                    it = dayText.insert(day, m_format.DateToText(QDate::fromJulianDay(day)));
                }
                buf += it.value();
                break;
            }
            default:
                buf += ValueText(row, f);
                break;
            }
        }
        buf += u"\r\n";
        ++result.RowsWritten;
        if (buf.size() >= Flush) flush();
    }
    flush();
    if (!writeOk) {
        result.Error = file.errorString();
        file.cancelWriting();
        result.RowsWritten = 0;
        return result;
    }
    if (!CommitSaveFile(file)) {
        result.Error = file.errorString();
        result.RowsWritten = 0;
        return result;
    }
    result.Ok = true;
    return result;
}

// ---- Text load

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

bool IsAsciiBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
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
    while (p < end && unsigned(*p - '0') < 10)
        mantissa = mantissa * 10 + quint64(*p++ - '0');
    const qsizetype whole = p - digits;
    qsizetype fraction = 0;
    if (whole == 0) return false;
    if (p < end) {
        if (*p != '.') return false;
        const char* first = ++p;
        while (p < end && unsigned(*p - '0') < 10)
            mantissa = mantissa * 10 + quint64(*p++ - '0');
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
    qint64 LineNo = 0;
    bool Stop = false;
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
    // Per field: dates already converted, by their text (ASCII, up to 16 characters).
    struct TDaySeen
    {
        quint64 Text[2] = {0, 0}; // the bytes, zero after the end
        qint32 Length = -1;
        qint32 Day = 0;
    };
    static constexpr int DayBits = 13; // sets of two
    std::vector<std::vector<TDaySeen>> Days;

    TTextReader(TMemData& table, const TTextLoadOptions& options, TTextLoadResult& result)
        : T(table), Options(options), Result(result)
    {
        const char16_t d = T.m_format.Delimiter.unicode();
        DelimByte = d > 0 && d < 0x80 ? char(d) : 0;
        Shared.resize(size_t(T.FieldCount()));
        Days.resize(size_t(T.FieldCount()));
    }

    QStringView Decode(QByteArrayView bytes, int decoding)
    {
        if (decoding == 0) {
            Wide.resize(size_t(bytes.size()));
            for (qsizetype i = 0; i < bytes.size(); ++i)
                Wide[size_t(i)] = char16_t(uchar(bytes[i]));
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
    int LineDecoding = -1; // 1 UTF-8, 2 Windows-1252; -1: not known yet

    int DecodingOf(QByteArrayView bytes)
    {
        if (IsAscii(bytes)) return 0;
        if (LineDecoding < 0) LineDecoding = CurrentLine.isValidUtf8() ? 1 : 2;
        return LineDecoding;
    }

    // One value of a line into its field; false when it is not a value of the field's type.
    bool Store(int row, int field, QByteArrayView bytes)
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
            if (IsAscii(bytes)) {
                // One character a byte, straight to the end of the arena (the row is new: nothing to free).
                const quint32 length = quint32(std::min<qsizetype>(bytes.size(), c.Width));
                TMemData::TextRef& r = c.Texts[size_t(row)];
                r.Offset = quint32(c.Arena.size());
                r.Length = length;
                c.Arena.resize(c.Arena.size() + length);
                char16_t* out = c.Arena.data() + r.Offset;
                for (quint32 i = 0; i < length; ++i)
                    out[i] = char16_t(uchar(bytes[i]));
                return true;
            }
            T.StoreText(c, row, Decode(bytes, DecodingOf(bytes)));
            return true;
        case TFieldType::Float: {
            if (!IsAscii(bytes)) break;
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
            if (bytes.size() > qsizetype(sizeof(TDaySeen::Text)) || !IsAscii(bytes)) break;
            std::vector<TDaySeen>& days = Days[size_t(field)];
            if (days.empty()) days.resize(size_t(2) << DayBits);
            quint64 text[2] = {0, 0};
            std::memcpy(text, bytes.data(), size_t(bytes.size()));
            const quint64 h = (text[0] * 0x9E3779B97F4A7C15ull) ^ (text[1] * 0xC2B2AE3D27D4EB4Full);
            // Two places a text may take, the one used last first.
            TDaySeen* set = &days[size_t(h >> (64 - DayBits)) * 2];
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
        Result.HeaderOk = matched > 0;
        if (!Result.HeaderOk) Stop = true;
    }

    // The values of the line, split on the delimiter's byte; false when the line holds more values than
    // there are columns (left to the whole-line way).
    bool SplitRaw(QByteArrayView bytes)
    {
        Raw.clear();
        const char* p = bytes.data();
        const char* end = p + bytes.size();
        // A delimiter at the very end closes the last value and opens none.
        while (p < end) {
            const char* at = static_cast<const char*>(std::memchr(p, DelimByte, size_t(end - p)));
            if (!at) {
                Raw.emplace_back(p, end - p);
                break;
            }
            Raw.emplace_back(p, at - p);
            p = at + 1;
        }
        while (Raw.size() > FieldOfColumn.size() && Raw.back().isEmpty())
            Raw.pop_back();
        return Raw.size() <= FieldOfColumn.size();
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
            if (!T.ParseInto(row, f, Values[i])) bad = true;
        }
        return Keep(row, bad);
    }

    void Line(QByteArrayView bytes)
    {
        ++LineNo;
        if (bytes.endsWith('\r')) bytes.chop(1);
        if (LineNo == 1) return Header(bytes);
        if (bytes.isEmpty()) return;
        bool ok;
        if (DelimByte && SplitRaw(bytes)) {
            CurrentLine = bytes;
            LineDecoding = -1;
            const int row = T.RecordCount();
            T.PushNullRow();
            bool bad = false;
            for (size_t i = 0; i < Raw.size() && !bad; ++i) {
                const int f = FieldOfColumn[i];
                if (f < 0 || Raw[i].isEmpty()) continue;
                if (!Store(row, f, Raw[i])) bad = true;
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
};

void TMemData::DropLastRow()
{
    for (Column& c : m_cols) {
        switch (c.Def.Type) {
        case TFieldType::String:
            if (c.Def.Shared) {
                c.Refs.pop_back();
            } else {
                const TextRef r = c.Texts.back();
                if (size_t(r.Offset) + r.Length == c.Arena.size()) c.Arena.resize(r.Offset);
                c.Texts.pop_back();
            }
            break;
        case TFieldType::Float:
            c.Floats.pop_back();
            break;
        case TFieldType::Integer:
        case TFieldType::DateTime:
            c.Ints.pop_back();
            break;
        case TFieldType::Date:
            c.Days.pop_back();
            break;
        }
    }
    m_recId.pop_back();
    --m_nextRecId;
}

namespace {
// Large columns filled at once are backed by huge pages where the system lets a program ask for them:
// a million rows then take a few dozen page faults instead of tens of thousands.
template <typename T> void PreferHugePages(const std::vector<T>& v)
{
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t Page = 4096;
    const size_t bytes = v.capacity() * sizeof(T);
    if (bytes < (size_t(1) << 20)) return;
    const uintptr_t begin = (uintptr_t(v.data()) + Page - 1) & ~(Page - 1);
    const uintptr_t end = (uintptr_t(v.data()) + bytes) & ~(Page - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(v);
#endif
}
} // namespace

void TMemData::ReserveRows(qsizetype rows, double charsPerRow)
{
    const size_t n = size_t(RecordCount()) + size_t(rows);
    m_recId.reserve(n);
    for (Column& c : m_cols) {
        switch (c.Def.Type) {
        case TFieldType::String:
            if (c.Def.Shared) {
                c.Refs.reserve(n);
                PreferHugePages(c.Refs);
            } else {
                c.Texts.reserve(n);
                c.Arena.reserve(c.Arena.size() + size_t(double(rows) * charsPerRow));
                PreferHugePages(c.Texts);
                PreferHugePages(c.Arena);
            }
            break;
        case TFieldType::Float:
            c.Floats.reserve(n);
            PreferHugePages(c.Floats);
            break;
        case TFieldType::Integer:
        case TFieldType::DateTime:
            c.Ints.reserve(n);
            PreferHugePages(c.Ints);
            break;
        case TFieldType::Date:
            c.Days.reserve(n);
            PreferHugePages(c.Days);
            break;
        }
    }
    PreferHugePages(m_recId);
}

TTextLoadResult TMemData::LoadFromTextFile(const QString& fileName, const TTextLoadOptions& options)
{
    TTextLoadResult result;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return result;
    result.Opened = true;

    DisableControls();
    TTextReader reader(*this, options, result);
    // One buffer, filled by plain reads; the piece of a line cut by the end of a read moves to its start.
    constexpr qsizetype Chunk = 1 << 20;
    QByteArray buffer(Chunk, Qt::Uninitialized);
    qsizetype held = 0;
    bool reserved = false;
    const qint64 fileSize = file.size();
    const int rowsBefore = RecordCount();
    while (!reader.Stop) {
        const qint64 got = file.read(buffer.data() + held, buffer.size() - held);
        if (got < 0) break;
        const bool atEnd = got == 0;
        held += got;
        const char* data = buffer.constData();
        qsizetype start = 0;
        while (!reader.Stop) {
            const char* nl = static_cast<const char*>(std::memchr(data + start, '\n', size_t(held - start)));
            if (!nl) break;
            const qsizetype at = nl - data;
            reader.Line(QByteArrayView(data + start, at - start));
            start = at + 1;
        }
        if (!reserved && !atEnd && reader.LineNo > 16 && fileSize > 0) {
            // The rows still to come, judged by the lines read so far: room for them at once.
            reserved = true;
            const double perLine = double(file.pos() - (held - start)) / double(reader.LineNo);
            const qsizetype rowsRead = RecordCount() - rowsBefore;
            double chars = 0;
            for (const Column& c : m_cols)
                if (c.Def.Type == TFieldType::String && !c.Def.Shared && rowsRead > 0)
                    chars = std::max(chars, double(c.Arena.size()) / double(RecordCount()));
            const double rest = double(fileSize - file.pos()) / std::max(1.0, perLine);
            if (rest > 0 && rest < 1e9) ReserveRows(qsizetype(rest * 1.05) + 16, chars * 1.3 + 2);
        }
        if (atEnd) {
            if (!reader.Stop && start < held) reader.Line(QByteArrayView(data + start, held - start));
            break;
        }
        held -= start;
        std::memmove(buffer.data(), buffer.constData() + start, size_t(held));
        if (held == buffer.size()) buffer.resize(buffer.size() * 2); // a line longer than the buffer
    }
    if (!IsEmpty() && m_current < 0) {
        m_current = 0;
        m_eof = m_bof = false;
    }
    EnableControls();
    return result;
}
