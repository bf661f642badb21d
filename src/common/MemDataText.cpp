// The text form of a table: a header line of field names, then one line per row, values separated by
// the delimiter; every save goes through a temporary file and a rename. (The reading is in MemDataLoad.cpp.)
#include "MemData.h"
#include "TextFile.h"
#include <charconv>
#include <QSaveFile>

namespace {

// Reports whether the text holds a CR or LF; such a value would split its row over two lines, so
// the save leaves that row out.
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
    // QSaveFile writes to a temporary file, and fileName is only replaced once the file is
    // committed.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        result.Error = file.errorString();
        return result;
    }
    const QChar delim = m_format.Delimiter;
    QString buf;
    // Text gathers in buf until it reaches 524288 characters, then goes out as UTF-8; the extra
    // 4096 reserved lets the last row pass the mark without regrowing.
    constexpr qsizetype Flush = 1 << 19;
    buf.reserve(Flush + 4096);
    bool writeOk = true;
    auto flush = [&] {
        if (buf.isEmpty()) return;
        const QByteArray bytes = buf.toUtf8();
        // A short write stops the row loop at its next check and cancels the save below.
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
        // One line break in any text field drops the whole row, which is counted in RowsLeftOut.
        for (int f = 0; f < FieldCount() && !broken; ++f)
            if (m_fields[f].Type == TFieldType::String) broken = HasLineBreak(StringView(row, f));
        if (broken) {
            ++result.RowsLeftOut;
            continue;
        }
        for (int f = 0; f < FieldCount(); ++f) {
            if (f > 0) buf += delim;
            // A null value leaves the field empty between its delimiters.
            if (IsNull(row, f)) continue;
            const Column& c = m_cols[size_t(f)];
            switch (c.Def.Type) {
            case TFieldType::String:
                buf += StringView(row, f);
                break;
            case TFieldType::Float: {
                char tmp[64];
                // Fifteen significant digits in general form: 0.1 becomes "0.1" and 1e20 becomes
                // "1e+20".
                const auto r = std::to_chars(tmp, tmp + sizeof tmp, c.Floats[size_t(row)],
                                             std::chars_format::general, 15);
                buf += QLatin1String(tmp, r.ptr - tmp);
                break;
            }
            case TFieldType::Date: {
                const qint32 day = c.Days[size_t(row)];
                auto it = dayText.constFind(day);
                if (it == dayText.constEnd()) {
                    // The cache is cleared once it holds more than 100000 days, which bounds its
                    // memory.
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
        // The temporary file is discarded and the old file is left as it was, so no rows count as
        // written.
        file.cancelWriting();
        result.RowsWritten = 0;
        return result;
    }
    // A failed commit likewise reports its error with zero rows written.
    if (!CommitSaveFile(file)) {
        result.Error = file.errorString();
        result.RowsWritten = 0;
        return result;
    }
    result.Ok = true;
    return result;
}
