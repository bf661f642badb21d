// Writes voskgrep's manual page or a shell completion script, each from the options table that
// --help shows, so that none of them drifts from the program.
#include "GrepCommandLine.h"

#include <QDate>
#include <QFile>
#include <QStringList>

#include <cstdio>

namespace {

// Values an option takes from a fixed list; the others take free text.
QStringList fixedValues(const QString& option)
{
    // These are the same names voskgrep's ParseList tables accept for --attributes and --return;
    // every other option with an argument gets no value list.
    if (option == QLatin1String("--attributes"))
        return {"readonly", "archive", "anyfile", "system", "hidden"};
    if (option == QLatin1String("--return"))
        return {"dir", "filename", "attr", "size", "created", "accessed", "modified"};
    return {};
}

// Builds a bash completion function. After --attributes or --return it offers the fixed names for
// the text after the last comma. After any other option that takes a value it offers nothing
// itself, so "-o default" falls back to file names. A word that starts with "-" is completed from
// all option names.
QString bashScript()
{
    QStringList all, withValue;
    for (const TGrepOption& o : GrepOptions()) {
        all << QLatin1String(o.Name);
        // Options with a fixed list are left out here because each has its own case above.
        if (o.Arg && fixedValues(QLatin1String(o.Name)).isEmpty()) withValue << QLatin1String(o.Name);
    }
    QString s = QStringLiteral("# bash completion for voskgrep\n_voskgrep()\n{\n"
                               "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
                               "    case $prev in\n");
    for (const char* option : {"--attributes", "--return"}) {
        const QString list = fixedValues(QLatin1String(option)).join(u' ');
        s += QStringLiteral("        %1)\n            COMPREPLY=($(compgen -W \"%2\" -- \"${cur##*,}\"))\n"
                            "            return ;;\n")
                 .arg(QLatin1String(option), list);
    }
    // Joined with "|" into one case pattern, e.g. "--content|--min-size)".
    s += QStringLiteral("        %1)\n            return ;;\n    esac\n").arg(withValue.join(u'|'));
    s += QStringLiteral("    if [[ $cur == -* ]]; then\n"
                        "        COMPREPLY=($(compgen -W \"%1\" -- \"$cur\"))\n"
                        "    fi\n}\ncomplete -o bashdefault -o default -F _voskgrep voskgrep\n")
             .arg(all.join(u' '));
    return s;
}

// Text inside a single-quoted zsh _arguments item: quotes, brackets and colons escaped.
QString zshText(QString text)
{
    // A quote cannot appear inside single quotes, so it closes the quote, adds an escaped quote
    // and reopens. Brackets would end the description, and colons would split _arguments fields.
    text.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    text.replace(QLatin1Char('['), QLatin1String("\\[")).replace(QLatin1Char(']'), QLatin1String("\\]"));
    return text.replace(QLatin1Char(':'), QLatin1String("\\:"));
}

// Each option becomes "name[description]", followed for one with an argument by ":ARG:action"; the
// action is _values with "," as separator for fixed lists and a blank (no completion) otherwise.
// The two positionals complete folders and nothing.
QString zshScript()
{
    QString s = QStringLiteral("#compdef voskgrep\n# zsh completion for voskgrep\n_arguments -s \\\n");
    for (const TGrepOption& o : GrepOptions()) {
        const QString name = QLatin1String(o.Name);
        s += QStringLiteral("  '%1[%2]").arg(name, zshText(QString::fromUtf8(o.Text)));
        if (o.Arg) {
            const QStringList values = fixedValues(name);
            s += QStringLiteral(":%1:").arg(QLatin1String(o.Arg));
            if (!values.isEmpty())
                s += QStringLiteral("_values -s , %1 %2").arg(QLatin1String(o.Arg), values.join(u' '));
            else
                s += QLatin1Char(' ');
        }
        s += QStringLiteral("' \\\n");
    }
    s += QStringLiteral("  '1:folders:_files -/' \\\n  '2:masks: '\n");
    return s;
}

QString fishScript()
{
    QString s = QStringLiteral("# fish completion for voskgrep\n");
    for (const TGrepOption& o : GrepOptions()) {
        const QString name = QLatin1String(o.Name);
        QString text = QString::fromUtf8(o.Text);
        // Backslashes are doubled first; doing it after the quote escape would double the
        // backslashes that escape added.
        text.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
            .replace(QLatin1Char('\''), QLatin1String("\\'"));
        // fish takes long option names without the leading "--".
        s += QStringLiteral("complete -c voskgrep -l %1").arg(name.mid(2));
        if (o.Arg) {
            const QStringList values = fixedValues(name);
            // -r marks an option that needs an argument; -x also stops file completion, so only
            // the listed values are offered.
            s += values.isEmpty() ? QStringLiteral(" -r")
                                  : QStringLiteral(" -x -a '%1'").arg(values.join(u' '));
        }
        s += QStringLiteral(" -d '%1'\n").arg(text);
    }
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    // Every kind needs three arguments, though only "man" uses the date.
    if (argc != 4) {
        std::fputs("voskgrep_docs: expected man|bash|zsh|fish, OUTPUT-FILE and DATE (YYYY-MM-DD)\n", stderr);
        return 2;
    }
    const QString kind = QString::fromLatin1(argv[1]);
    const QDate date = QDate::fromString(QString::fromLatin1(argv[3]), Qt::ISODate);
    QString text;
    // An invalid date for "man" falls through to the final else and gives status 2, as does an
    // unknown kind.
    if (kind == QLatin1String("man") && date.isValid())
        text = GrepManPage(date);
    else if (kind == QLatin1String("bash"))
        text = bashScript();
    else if (kind == QLatin1String("zsh"))
        text = zshScript();
    else if (kind == QLatin1String("fish"))
        text = fishScript();
    else
        return 2;
    QFile out(QString::fromLocal8Bit(argv[2]));
    // Status 1 for a file that cannot be opened or fully written, apart from status 2 for bad
    // arguments.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
    const QByteArray bytes = text.toUtf8();
    // The text is always written as UTF-8, whatever the locale.
    return out.write(bytes) == bytes.size() && out.flush() ? 0 : 1;
}
