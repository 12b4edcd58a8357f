#pragma once
// An INI file held in memory: read whole on creation (UTF-8, a byte-order mark is skipped, a
// missing file is empty), changed in memory, written back by UpdateFile beside the target and moved
// over it. Sections and keys keep their order; lines this class does not touch (other sections and
// keys, comments) are written back as they were. Section and key names compare ignoring case.

#include <QString>
#include <QStringList>

#include <vector>

class TMemIniFile {
public:
    explicit TMemIniFile(const QString& fileName);

    QString FileName() const { return fileName_; }

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue = QString()) const;
    void WriteString(const QString& section, const QString& key, const QString& value);
    int ReadInteger(const QString& section, const QString& key, int defaultValue = 0) const;
    void WriteInteger(const QString& section, const QString& key, int value);
    // True for any integer other than 0; the default for anything that is not an integer.
    bool ReadBool(const QString& section, const QString& key, bool defaultValue = false) const;
    // Writes "1" or "0".
    void WriteBool(const QString& section, const QString& key, bool value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSections() const;
    QStringList ReadSection(const QString& section) const;  // key names in order
    void DeleteKey(const QString& section, const QString& key);
    void EraseSection(const QString& section);
    void Clear();

    // The whole text as UpdateFile writes it (UTF-8, LF line ends).
    QString ToText() const;
    // Writes the file (parent folder created when missing); raises EFCreateError / EWriteError.
    void UpdateFile() const;

private:
    struct Line {
        QString key;   // empty for comments and other lines kept as they are
        QString value;
        QString raw;
    };
    struct Section {
        QString name;  // empty for lines before the first section header
        std::vector<Line> lines;
    };
    void Parse(const QString& text);
    const Section* FindSection(const QString& name) const;
    Section* FindSection(const QString& name);
    const Line* FindKey(const Section& s, const QString& key) const;

    QString fileName_;
    std::vector<Section> sections_;
};
