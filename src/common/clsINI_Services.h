#pragma once
// INI file services: one INI file ([section] lines, then key=value lines) read and written
// with the Windows profile rules, through our own reader and writer of the two profile
// calls (IniProfile below): sections and keys match without regard to case, a read hands
// back at most the buffer size less one character, values are stored as given (no
// escaping), files are Windows-1252 with CR LF and are rewritten through a temporary
// file, so a reader never sees half a file.
//
// One shared instance, goINI_Services(), serves the programs: point it at a file with
// File_Name, test FileOpen, then GetValue / WriteData. It keeps the last file it was given.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

// A text argument that may be absent, which is not the same as empty: an absent key
// removes a whole section, an absent value removes one key.
using IniText = std::optional<QString>;
// Rows of two texts: (key, value) or (section, key).
using IniTable = QList<QPair<QString, QString>>;

namespace IniProfile {

// The bytes of a file: Windows-1252 with CR LF (the system's INI files), or UTF-8 with LF
// (the settings file the platform layer keeps in place of the registry).
enum class IniEncoding { Ansi, Utf8 };

// The size of the buffers the class reads with.
inline constexpr int kBufferSize = 255;

// As WritePrivateProfileString: writes key=value into the section (added at the end of
// the file when missing); an absent key removes the section, an absent value the key.
// False when the file cannot be read or written (a missing folder, a folder of that name).
// A removal from a missing file succeeds without creating it.
bool WriteString(const IniText& section, const IniText& key, const IniText& value, const QString& file,
                 IniEncoding enc = IniEncoding::Ansi);
// As GetPrivateProfileString: with a section and key, the value (quotes around it
// dropped) or `def` (trailing blanks dropped) cut to size - 1 characters; with the
// section absent the section names, with the key absent the key names of the section,
// each followed by a NUL and the list by another (cut to size - 2 when too long).
// Returns the number of characters before the final NUL; `buffer` holds what was copied.
int GetString(const IniText& section, const IniText& key, const IniText& def, QString& buffer, int size,
              const QString& file);
// Every key of the section and its whole stored value, in file order; nothing when the
// section is missing. Reads without a buffer limit.
std::optional<IniTable> SectionEntries(const QString& section, const QString& file, IniEncoding enc = IniEncoding::Ansi);

}  // namespace IniProfile

class clsINI_Services {
public:
    // Takes the file (probing it with a harmless write call). A file that cannot be
    // written (its folder is missing) is refused: File() reads empty, FileOpen() False.
    void File_Name(const QString& fName);
    QString File() const { return fileName_; }
    bool FileOpen() const { return fileOpen_; }

    // Writes key=value (an absent value removes the key, an absent key the section).
    // False while no file is open or when the write fails.
    bool WriteData(const QString& sectionName, const IniText& KeyName, const IniText& keyValue);
    // The same call, named for removing: pass no key (whole section) or no value (one key).
    bool DeleteData(const QString& sectionName, const IniText& KeyName, const IniText& keyValue = std::nullopt);

    // Lists: nothing while no file is open; one empty text when there is nothing to list.
    std::optional<QStringList> GetAllSections();
    std::optional<QStringList> GetAllKeysInSection(const QString& sectionName);
    std::optional<IniTable> GetAllKeysValuesInSection(const QString& sectionName);

    // The value (at most 254 characters), `sDefaultVal` when the key is missing, "" when
    // the key's value is empty. Reads even while no file is open (with the empty name).
    QString GetValue(const QString& sectionName, const QString& KeyName, const QString& sDefaultVal = {});

    std::optional<QStringList> FindKeyInFile(const QString& KeyName);
    bool FindKeyInSection(const QString& sectionName, const QString& KeyName);
    std::optional<QStringList> FindValueInSection(const QString& sectionName, const QString& keyValue);
    std::optional<IniTable> FindValueInFile(const QString& keyValue);

    // Moves every key and whole value to `newSectionName` (added to it when it exists),
    // then removes the old section; a section without keys, or a missing one, leaves an
    // empty section of the new name. False, with the old section untouched, when a write
    // fails; False when the old section could not be removed.
    bool RenameSection(const QString& sectionName, const QString& newSectionName);
    // Writes `newKeyName` with the whole value of `KeyName` (empty when missing), then
    // removes `KeyName`. False, with the old key untouched, when the write fails.
    bool RenameKey(const QString& sectionName, const QString& KeyName, const QString& newKeyName);

private:
    QString CheckExist(const QString& fName);
    void ShowError(int number, const QString& text, const QString& context);
    template <typename R, typename F>
    R guarded(const QString& context, R failed, F&& body);

    QString fileName_;
    bool fileOpen_ = false;
};

// The shared instance, created on first use and kept until the program ends.
clsINI_Services& goINI_Services();
// Tests: forget the shared instance's file.
void gp_ResetINI_Services();
