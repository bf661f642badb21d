// The settings reader and writer on any file: a value written reads back as written (less the
// surrounding blanks and quotes the reader takes off), and every other key keeps its value.
#include "FuzzTools.h"
#include "IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TFuzzInput in(data, size);
    const QString section = in.Text(), key = in.Text(), value = in.Text();
    const QString otherSection = in.Text(), otherKey = in.Text();
    const QString file = WriteFuzzFile(QStringLiteral("Vosk.Ini"), in.Rest());

    bool otherFound = false;
    const QString otherBefore =
        ProfileReadString(file, otherSection, otherKey, QStringLiteral("<none>"), &otherFound);
    ProfileReadString(file, section, key, {});

    if (!ProfileWriteString(file, section, key, value)) return 0;
    bool found = false;
    const QString back = ProfileReadString(file, section, key, QStringLiteral("<none>"), &found);
    FUZZ_CHECK(found);
    QString expected = value.trimmed();
    if (expected.size() >= 2 &&
        (expected.front() == QLatin1Char('"') || expected.front() == QLatin1Char('\'')) &&
        expected.back() == expected.front())
        expected = expected.mid(1, expected.size() - 2);
    FUZZ_CHECK(back == expected);

    const bool sameKey = section.trimmed().compare(otherSection.trimmed(), Qt::CaseInsensitive) == 0 &&
                         key.trimmed().compare(otherKey.trimmed(), Qt::CaseInsensitive) == 0;
    if (!sameKey) {
        bool foundAfter = false;
        const QString otherAfter =
            ProfileReadString(file, otherSection, otherKey, QStringLiteral("<none>"), &foundAfter);
        FUZZ_CHECK(foundAfter == otherFound);
        FUZZ_CHECK(otherAfter == otherBefore);
    }
    return 0;
}
