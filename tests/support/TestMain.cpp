// The main of every test program: a QApplication on the offscreen platform (so
// window tests need no screen), and a private temporary home so that no test
// reads or writes the user's real settings, data or temporary folders.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    const QByteArray root = home.path().toUtf8();
    for (const char* sub : {"config", "data", "tmp", "home", "datos"}) {
        QDir(home.path()).mkpath(QString::fromLatin1(sub));
    }
    qputenv("HOME", root + "/home");
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("TMPDIR", root + "/tmp");
    qputenv("TEMP", root + "/tmp");
    qputenv("TMP", root + "/tmp");
    qputenv("QUILLON_DATOS", root + "/datos");
    qunsetenv("QUILLON_CONEXION");

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
