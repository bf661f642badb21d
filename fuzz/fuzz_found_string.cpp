// The found-string parser: any text is either refused or cut into views of itself in order; a found
// string made of known parts is cut back into those parts; appending it to a table never fails.
#include "FuzzTools.h"
#include "ResultTable.h"
#include "SearchRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TFuzzInput in(data, size);
    const QString any = QString::fromUtf8(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    TFoundFields f;
    if (SplitFoundString(any, f)) {
        const QChar* begin = any.constData();
        const QChar* end = begin + any.size();
        for (QStringView v : {f.Path, f.File, f.Created, f.Modified})
            FUZZ_CHECK(v.isEmpty() || (v.data() >= begin && v.data() + v.size() <= end));
        FUZZ_CHECK(f.Path.endsWith(u'/'));
        FUZZ_CHECK(!f.File.contains(u'/'));
    }
    TResultTable table;
    const int row = AppendFoundString(table, any);
    FUZZ_CHECK(row == -1 || row == table.RecordCount() - 1);

    // A found string built from parts: folder (ending with "/"), name (no "/", may hold ";"), size
    // digits and two dates (no ";").
    QString folder = in.Text();
    folder = QLatin1Char('/') + folder.remove(u'\0') + QLatin1Char('/');
    QString name = in.Text().remove(u'/');
    const qint64 bytes = qint64(in.Byte()) << 20 | qint64(in.Byte()) << 8 | in.Byte();
    const QString created = in.Text().remove(u';'), modified = in.Text().remove(u';');
    const QString built =
        folder + u';' + name + u';' + QString::number(bytes) + u';' + created + u';' + modified + u';';
    TFoundFields back;
    FUZZ_CHECK(SplitFoundString(built, back));
    FUZZ_CHECK(back.Path == folder);
    FUZZ_CHECK(back.File == name);
    FUZZ_CHECK(back.SizeBytes == bytes);
    FUZZ_CHECK(back.Created == created);
    FUZZ_CHECK(back.Modified == modified);
    FUZZ_CHECK(AppendFoundString(table, built) >= 0);
    return 0;
}
