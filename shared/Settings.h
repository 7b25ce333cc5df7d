#pragma once

#include "platform/data/Connection.h"

#include <QString>
#include <stdexcept>

// A setting that is missing or unusable. The text names the file and the key, never a value.
class SettingsError : public std::runtime_error {
public:
    explicit SettingsError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The two secret cores from which the three peppers of the password digest are built.
struct PepperCores {
    QString shortCore;   // four letters, four digits
    QString longCore;    // four letters, a blank, six letters, three digits
};

// "Orvane Accounting.ini" in the program folder, shared by both programs. Each accessor reads
// only the keys it needs and throws SettingsError naming the file and the first missing key,
// so the updater does not need the digest keys and the program does not need the updater's.
// The file is read as QSettings reads INI files: a value holding ';', '"', a backslash, a
// leading '@' or blanks around a comma must be written in double quotes to come back unchanged.
class Settings {
public:
    explicit Settings(const QString& iniPath);
    // The settings file beside the running executable.
    static Settings fromProgramFolder();
    static QString fileName() { return QStringLiteral("Orvane Accounting.ini"); }

    QString path() const { return m_path; }

    // [Database] Server, Port (needed only by a host given without its own port), Database,
    // User_Name, Password, TlsMode and TlsCaFile (needed only when a server is reached over TCP;
    // TlsCaFile only for "verify"). Server names one server or several separated by commas, tried
    // in that order: a path beginning with '/' names a socket; any other, "localhost" too, is a
    // host reached over TCP at Port, or at the port written after it ("host:port").
    // ReadTimeout and LockWaitTimeout (seconds) may be left out: they have working defaults,
    // and only a slow line or a very large report calls for others.
    db::ServerSettings database() const;
    // [Digest] ShortPepperCore, LongPepperCore
    PepperCores pepperCores() const;
    // [Web] HelpSiteBaseAddress, BibleSiteBaseAddress
    QString helpSiteBaseAddress() const;
    QString bibleSiteBaseAddress() const;
    // [Updater] DownloadBaseAddress, PublisherPublicKey
    QString downloadBaseAddress() const;
    QString publisherPublicKey() const;

    // Any key, as text; throws SettingsError when the file or the key is missing.
    QString value(const QString& section, const QString& key) const;

    // The error for a key whose value breaks `rule` ("a whole number from 1 to 65535").
    SettingsError unusable(const QString& section, const QString& key, const QString& rule) const;

private:
    // value() that must not be empty.
    QString filledValue(const QString& section, const QString& key) const;
    // A [Database] key that may be left out, as a number of seconds.
    unsigned optionalSeconds(const QString& key, unsigned otherwise) const;

    QString m_path;
};
