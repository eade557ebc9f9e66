#pragma once

// Points QSettings("Corvantis", "Velmora") at a fresh folder for one test, so no test
// reads or writes the user's own settings, and puts the usual place back afterwards.

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

class TemporarySettings {
public:
    TemporarySettings()
    {
        for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, folder_.path());
    }
    ~TemporarySettings()
    {
        QString usual = qEnvironmentVariable("XDG_CONFIG_HOME");
        if (usual.isEmpty()) usual = QDir::homePath() + "/.config";
        for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, usual);
    }
    TemporarySettings(const TemporarySettings&) = delete;
    TemporarySettings& operator=(const TemporarySettings&) = delete;

    QString Folder() const { return folder_.path(); }
    // The file behind the settings, to write by hand what another program might have.
    QString File() const { return folder_.path() + "/Corvantis/Velmora.conf"; }

    void WriteFile(const QByteArray& text) const
    {
        QDir().mkpath(folder_.path() + "/Corvantis");
        QFile file(File());
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text);
    }

private:
    QTemporaryDir folder_;
};
