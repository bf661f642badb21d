// The text form of a table: a header line of field names, then one line per row, values separated by
// the delimiter; every save goes through a temporary file and a rename.
#include "MemData.h"
#include "TextFile.h"
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <QFile>
#include <QSaveFile>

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

TTextLoadResult TMemData::LoadFromTextFile(const QString& fileName, const TTextLoadOptions& options)
{
    TTextLoadResult result;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return result;
    result.Opened = true;

    DisableControls();
    QList<int> columnField; // header column -> field index (-1: skipped)
    QList<int> required;    // field indexes that must hold a value
    QList<QStringView> values;
    qint64 lineNo = 0;
    bool stop = false;
    QByteArray pending;
    constexpr qint64 Chunk = 1 << 20;

    auto handleLine = [&](QByteArrayView bytes) {
        ++lineNo;
        if (bytes.endsWith('\r')) bytes.chop(1);
        if (lineNo == 1) {
            if (bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
            const QString header = DecodeTextLine(bytes);
            int matched = 0;
            for (QStringView name : QStringView(header).split(m_format.Delimiter)) {
                const int f = FieldIndex(name.trimmed());
                // A field named twice takes the first column only.
                const bool dup = f >= 0 && columnField.contains(f);
                columnField << (dup ? -1 : f);
                if (f >= 0 && !dup) ++matched;
            }
            for (const QString& name : options.RequiredFields) {
                const int f = FieldIndex(name);
                if (f < 0 || !columnField.contains(f)) matched = 0;
                required << f;
            }
            result.HeaderOk = matched > 0;
            if (!result.HeaderOk) stop = true;
            return;
        }
        if (bytes.isEmpty()) return;
        const QString line = DecodeTextLine(bytes);
        values.resize(0);
        QStringView rest(line);
        const QChar delim = m_format.Delimiter;
        while (!rest.isEmpty()) {
            const qsizetype at = rest.indexOf(delim);
            if (at < 0) {
                values << rest;
                break;
            }
            values << rest.left(at);
            rest = rest.sliced(at + 1);
        }
        while (values.size() > columnField.size() && values.back().isEmpty())
            values.removeLast();

        bool bad = false;
        if (values.size() > columnField.size()) {
            if (options.MendLine && options.MendLine(values, columnField) &&
                values.size() <= columnField.size())
                ++result.LinesMended;
            else
                bad = true;
        }
        const int row = RecordCount();
        if (!bad) {
            PushNullRow();
            for (qsizetype i = 0; i < values.size() && !bad; ++i) {
                const int f = columnField[i];
                if (f < 0 || values[i].isEmpty()) continue;
                if (!ParseInto(row, f, values[i])) bad = true;
            }
            for (int f : required)
                if (!bad && f >= 0 && IsNull(row, f)) bad = true;
            if (!bad && options.AcceptRow && !options.AcceptRow(*this, row)) bad = true;
            if (bad) {
                // Take the half-built row back out.
                std::vector<int> last{row};
                for (Column& c : m_cols) {
                    if (c.Def.Type == TFieldType::String && !c.Def.Shared) {
                        const TextRef r = c.Texts.back();
                        if (size_t(r.Offset) + r.Length == c.Arena.size()) c.Arena.resize(r.Offset);
                    }
                    switch (c.Def.Type) {
                    case TFieldType::String:
                        if (c.Def.Shared)
                            c.Refs.pop_back();
                        else
                            c.Texts.pop_back();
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
        }
        if (bad) {
            if (result.BadLineNumber == 0) result.BadLineNumber = lineNo;
            if (options.BadLines == TBadLinePolicy::SkipLine) {
                ++result.LinesSkipped;
            } else {
                result.Stopped = true;
                stop = true;
            }
            return;
        }
        ++result.RowsRead;
    };

    while (!stop) {
        const QByteArray chunk = file.read(Chunk);
        const bool atEnd = chunk.isEmpty();
        if (atEnd && file.error() != QFileDevice::NoError) break;
        pending += chunk;
        qsizetype start = 0;
        while (!stop) {
            const qsizetype nl = pending.indexOf('\n', start);
            if (nl < 0) break;
            handleLine(QByteArrayView(pending).sliced(start, nl - start));
            start = nl + 1;
        }
        pending.remove(0, start);
        if (atEnd) {
            if (!stop && !pending.isEmpty()) handleLine(pending);
            break;
        }
    }
    if (!IsEmpty() && m_current < 0) {
        m_current = 0;
        m_eof = m_bof = false;
    }
    EnableControls();
    return result;
}
