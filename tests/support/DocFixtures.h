// Small documents made by the tests themselves: zip containers through libzip (OpenDocument and Office
// Open XML with the parts a reader looks for) and PDF files written byte by byte.
#pragma once

#include <QByteArray>
#include <QString>

#include <string>
#include <utility>
#include <vector>
#include <zip.h>

namespace DocFixtures
{

using TEntries = std::vector<std::pair<std::string, QByteArray>>;

// A zip archive in memory holding the entries in order (deflated, or stored when `store`).
inline QByteArray Zip(const TEntries& entries, bool store = false)
{
    // Builds the archive in a growable memory source, then reads the finished bytes back out of
    // that same source.
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
    zip_t* z = zip_open_from_source(src, ZIP_TRUNCATE, &err);
    // Keeps an extra reference on the source, so that zip_close below leaves it alive for reading
    // back instead of freeing it.
    zip_source_keep(src);
    for (const auto& [name, data] : entries) {
        // The bytes stay alive until the archive is closed below.
        zip_source_t* s = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
        const zip_int64_t i = zip_file_add(z, name.c_str(), s, ZIP_FL_ENC_UTF_8);
        // Storing without compression is chosen per entry right after it is added; `store` applies
        // it to every entry.
        if (store) zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_STORE, 0);
    }
    zip_close(z);
    QByteArray out;
    // Reopens the source, seeks to its end to learn the archive's size, rewinds, and reads the
    // whole archive into `out`.
    zip_source_open(src);
    zip_source_seek(src, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(src);
    zip_source_seek(src, 0, SEEK_SET);
    out.resize(qsizetype(size));
    zip_source_read(src, out.data(), zip_uint64_t(size));
    zip_source_close(src);
    // Drops the reference taken by zip_source_keep, which frees the source.
    zip_source_free(src);
    zip_error_fini(&err);
    return out;
}

inline QByteArray Escaped(const QString& text)
{
    // Escapes <, >, & and " so the text can sit inside an element, e.g. "a<b" becomes "a&lt;b",
    // then encodes it as UTF-8 to match the declarations.
    return text.toHtmlEscaped().toUtf8();
}

inline QByteArray Odt(const QString& text)
{
    const QByteArray content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:text>"
        "<text:p>" + Escaped(text) + "</text:p></office:text></office:body></office:document-content>";
    // The mimetype entry comes first and, with `store`, uncompressed, as OpenDocument packages
    // place it.
    return Zip({{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", content}}, true);
}

inline QByteArray Docx(const QString& text)
{
    const QByteArray doc =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
        "<w:p><w:r><w:t>" + Escaped(text) + "</w:t></w:r></w:p></w:body></w:document>";
    return Zip({{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", doc}});
}

// A workbook whose first sheet holds the shared string `text` (cell A1, by index) and the number 4217.
inline QByteArray Xlsx(const QString& text)
{
    // The single shared string has index 0, which cell A1 (t="s") refers to through its value 0.
    const QByteArray strings = "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/"
                               "spreadsheetml/2006/main\"><si><t>" + Escaped(text) + "</t></si></sst>";
    const QByteArray sheet = "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/"
                             "spreadsheetml/2006/main\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                             "<c r=\"B1\"><v>4217</v></c></row></sheetData></worksheet>";
    return Zip({{"[Content_Types].xml", "<Types/>"},
                {"xl/workbook.xml", "<workbook/>"},
                {"xl/sharedStrings.xml", strings},
                {"xl/worksheets/sheet1.xml", sheet}});
}

inline QByteArray Pptx(const QString& text)
{
    const QByteArray slide = "<?xml version=\"1.0\"?><p:sld xmlns:p=\"p\" xmlns:a=\"a\"><p:cSld><p:spTree>"
                             "<a:p><a:r><a:t>" + Escaped(text) + "</a:t></a:r></a:p></p:spTree></p:cSld></p:sld>";
    return Zip({{"[Content_Types].xml", "<Types/>"},
                {"ppt/presentation.xml", "<presentation/>"},
                {"ppt/slides/slide1.xml", slide}});
}

// A one-page PDF showing `text` (Latin-1 letters, Helvetica with WinAnsi encoding), with a correct
// cross-reference table.
inline QByteArray Pdf(const QString& text)
{
    QByteArray shown;
    for (QChar c : text) {
        // Characters past Latin-1 become '?'.
        const char b = char(c.unicode() < 256 ? c.unicode() : '?');
        // Parentheses and backslashes are escaped so the literal string stays balanced, e.g. "a(b"
        // is written as "a\(b".
        if (b == '(' || b == ')' || b == '\\') shown += '\\';
        shown += b;
    }
    const QByteArray stream = "BT /F1 12 Tf 72 712 Td (" + shown + ") Tj ET";
    // Objects are numbered 1 to 5 by position, so the references such as "2 0 R" and "5 0 R"
    // depend on this order; /Length counts only the content bytes between the stream and endstream
    // lines.
    std::vector<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"};
    QByteArray pdf = "%PDF-1.4\n";
    std::vector<qsizetype> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // Each offset is taken before the object's "N 0 obj" line; the first is 9, the length of
        // "%PDF-1.4\n".
        offsets.push_back(pdf.size());
        pdf += QByteArray::number(qulonglong(i + 1)) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // The table starts at object 0, the free head entry, so it lists objects.size() + 1 = 6
    // entries.
    pdf += "xref\n0 " + QByteArray::number(qulonglong(objects.size() + 1)) + "\n0000000000 65535 f \n";
    for (qsizetype off : offsets)
        pdf += QByteArray::number(qlonglong(off)).rightJustified(10, '0') + " 00000 n \n";
    // The trailer names the catalog as root, and startxref gives the byte offset of the "xref"
    // line.
    pdf += "trailer\n<< /Size " + QByteArray::number(qulonglong(objects.size() + 1)) +
           " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(qlonglong(xref)) + "\n%%EOF\n";
    return pdf;
}

} // namespace DocFixtures
