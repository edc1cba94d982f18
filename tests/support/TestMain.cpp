// The main of every test program: a QApplication on the offscreen platform (so
// window tests need no screen), and a private temporary home so that no test
// reads or writes the user's real settings, data or temporary folders. Each test
// also gets a settings folder of its own, empty when it starts: a setting one
// test writes (or the user's own QUILLON_CONFIG) never reaches another.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

namespace {

class CarpetaConfiguracionPorPrueba : public ::testing::EmptyTestEventListener {
  public:
    explicit CarpetaConfiguracionPorPrueba(QString raiz) : raiz_(std::move(raiz)) {}

    void OnTestStart(const ::testing::TestInfo& info) override {
        const QString carpeta = QDir(raiz_).filePath(QStringLiteral("config-%1-%2")
                                                         .arg(QString::fromUtf8(info.test_suite_name()),
                                                              QString::fromUtf8(info.name()))
                                                         .replace(QLatin1Char('/'), QLatin1Char('_')));
        QDir(carpeta).removeRecursively();
        QDir().mkpath(carpeta);
        qputenv("QUILLON_CONFIG", carpeta.toUtf8());
    }

  private:
    QString raiz_;
};

}  // namespace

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
    // Until the first test starts (suite set-up), a settings folder of the run.
    QDir(home.path()).mkpath(QStringLiteral("config/quillon"));
    qputenv("QUILLON_CONFIG", root + "/config/quillon");

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(
        new CarpetaConfiguracionPorPrueba(home.path()));
    return RUN_ALL_TESTS();
}
