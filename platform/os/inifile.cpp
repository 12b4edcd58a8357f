/*
 * Keeps an INI text as a list of sections, each a list of lines that hold the raw text beside the
 * parsed key and value. Lookups use the parsed fields and ToText writes the raw ones, so a change
 * must update both. Parse puts a nameless section first for the lines before any header, and
 * searches by name skip it. Changes stay in memory until UpdateFile is called.
 */
#include "platform/os/inifile.h"

#include <QFile>

#include "platform/os/paths.h"

namespace {
bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

// When the file cannot be opened, sections_ stays empty, without even the nameless section, so no
// method may count on a first element.
TMemIniFile::TMemIniFile(const QString& fileName) : fileName_(fileName)
{
    QFile f(fileName);
    if (f.open(QIODevice::ReadOnly)) {
        QByteArray bytes = f.readAll();
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        Parse(QString::fromUtf8(bytes));
    }
}

void TMemIniFile::Parse(const QString& text)
{
    sections_.clear();
    QString normal = text;
    // CR LF pairs must go first; replacing single CRs before them would turn each pair into two
    // line breaks.
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normal.split(QLatin1Char('\n'));
    // "a\nb\n" splits into "a", "b" and an empty item. Dropping that item keeps the file from
    // gaining a blank line on each load and save, as ToText ends every line with LF.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    sections_.push_back(Section{});
    for (const QString& raw : lines) {
        const QString t = raw.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')) && t.size() >= 2) {
            sections_.push_back(Section{t.mid(1, t.size() - 2).trimmed(), {}});
            continue;
        }
        Line line;
        line.raw = raw;
        // The split is at the first '=', so "url=a=b" gives key "url" and value "a=b". A line such
        // as "=x" has no key and is kept only as raw text.
        const int eq = raw.indexOf(QLatin1Char('='));
        if (!t.isEmpty() && !t.startsWith(QLatin1Char(';')) && !t.startsWith(QLatin1Char('#')) && eq > 0) {
            line.key = raw.left(eq).trimmed();
            line.value = raw.mid(eq + 1).trimmed();
        }
        sections_.back().lines.push_back(line);
    }
}

// With duplicate section names the first one wins, here and in all methods built on this.
const TMemIniFile::Section* TMemIniFile::FindSection(const QString& name) const
{
    for (const Section& s : sections_)
        if (!s.name.isEmpty() && SameName(s.name, name))
            return &s;
    return nullptr;
}

TMemIniFile::Section* TMemIniFile::FindSection(const QString& name)
{
    // Dropping const is allowed because this overload runs only on an object that is not const.
    return const_cast<Section*>(static_cast<const TMemIniFile*>(this)->FindSection(name));
}

const TMemIniFile::Line* TMemIniFile::FindKey(const Section& s, const QString& key) const
{
    for (const Line& l : s.lines)
        if (!l.key.isEmpty() && SameName(l.key, key))
            return &l;
    return nullptr;
}

QString TMemIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Section* s = FindSection(section);
    const Line* l = s ? FindKey(*s, key) : nullptr;
    // The default applies only when the section or key is missing; a key with nothing after its
    // '=' gives an empty string.
    return l ? l->value : defaultValue;
}

// Changes the first matching key in place, keeping its stored spelling, or adds the section and
// key when they are missing. The raw line is rebuilt, so spaces around '=' are lost on a changed
// line. A blank section or key name makes the call do nothing.
void TMemIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    const QString k = key.trimmed();
    const QString sec = section.trimmed();
    if (k.isEmpty() || sec.isEmpty())
        return;
    // Values are stored on one line.
    QString v = value;
    v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    Section* s = FindSection(sec);
    if (!s) {
        sections_.push_back(Section{sec, {}});
        // push_back may move the whole vector, so the pointer is taken after it.
        s = &sections_.back();
    }
    for (Line& l : s->lines) {
        if (!l.key.isEmpty() && SameName(l.key, k)) {
            l.value = v;
            l.raw = l.key + QLatin1Char('=') + v;
            return;
        }
    }
    // New keys go after the last key of the section (blank lines and comments that follow it stay last).
    auto pos = s->lines.end();
    // With the lines "a=1", "; note" and a blank one, pos ends up after "a=1", and a new key is
    // inserted before the note.
    for (auto it = s->lines.begin(); it != s->lines.end(); ++it)
        if (!it->key.isEmpty())
            pos = it + 1;
    // pos is still at the end when the last line is a key, where the loop stops at once, or when
    // the section has no key. In that case the new line goes after the comments but before
    // trailing blank lines.
    if (pos == s->lines.end() && !s->lines.empty()) {
        pos = s->lines.end();
        while (pos != s->lines.begin() && (pos - 1)->raw.trimmed().isEmpty())
            --pos;
    }
    s->lines.insert(pos, Line{k, v, k + QLatin1Char('=') + v});
}

// Tries decimal first, then hexadecimal after "$" or "0x": "$1F" gives 31 and "0x10" gives 16. A
// missing key reads as empty text, which is no number, so it yields the default, as does a value
// outside the range of int.
int TMemIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    const QString v = ReadString(section, key);
    bool ok = false;
    int n = v.toInt(&ok);
    if (!ok && (v.startsWith(QLatin1String("$")) || v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)))
        n = v.mid(v.startsWith(QLatin1Char('$')) ? 1 : 2).toInt(&ok, 16);
    return ok ? n : defaultValue;
}

void TMemIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

bool TMemIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    // The default travels as 1 or 0, so a text such as "true" comes back as the default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TMemIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TMemIniFile::SectionExists(const QString& section) const
{
    return FindSection(section) != nullptr;
}

bool TMemIniFile::ValueExists(const QString& section, const QString& key) const
{
    const Section* s = FindSection(section);
    return s && FindKey(*s, key);
}

QStringList TMemIniFile::ReadSections() const
{
    QStringList out;
    for (const Section& s : sections_)
        if (!s.name.isEmpty())
            out << s.name;
    return out;
}

QStringList TMemIniFile::ReadSection(const QString& section) const
{
    QStringList out;
    if (const Section* s = FindSection(section))
        for (const Line& l : s->lines)
            if (!l.key.isEmpty())
                out << l.key;
    return out;
}

// Removes only the first match; a later duplicate of the key then becomes the one that lookups
// find. The return right after erase is needed because erase invalidates the iterator.
void TMemIniFile::DeleteKey(const QString& section, const QString& key)
{
    Section* s = FindSection(section);
    if (!s)
        return;
    for (auto it = s->lines.begin(); it != s->lines.end(); ++it) {
        if (!it->key.isEmpty() && SameName(it->key, key)) {
            s->lines.erase(it);
            return;
        }
    }
}

// Takes the section's comments and blank lines with it, and only the first section of that name.
void TMemIniFile::EraseSection(const QString& section)
{
    for (auto it = sections_.begin(); it != sections_.end(); ++it) {
        if (!it->name.isEmpty() && SameName(it->name, section)) {
            sections_.erase(it);
            return;
        }
    }
}

void TMemIniFile::Clear()
{
    sections_.clear();
}

// Headers are rebuilt from the trimmed name, so "[ Main ]" is written as "[Main]". The nameless
// section writes its lines without a header.
QString TMemIniFile::ToText() const
{
    QString out;
    for (const Section& s : sections_) {
        if (!s.name.isEmpty())
            out += QLatin1Char('[') + s.name + QLatin1String("]\n");
        for (const Line& l : s.lines)
            out += l.raw + QLatin1Char('\n');
    }
    return out;
}

void TMemIniFile::UpdateFile() const
{
    Paths::WriteFileAtomicOrRaise(fileName_, ToText().toUtf8());
}
