// quillon script and quillon verificar as an administrator runs them: what the
// exit status says, each upgrade step with its own tick and path, and a binary
// file that never reaches the terminal.
#include "tests/cli/ProgramaEnPrueba.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

using pruebas::conexion;
using pruebas::correr;
using pruebas::kPrograma;
using pruebas::Salida;

Salida quillon(QStringList argumentos) {
    argumentos << conexion();
    return correr(kPrograma, argumentos);
}

class Scripts : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(quillon({"sql", "IF OBJECT_ID('TRAZA') IS NOT NULL DROP TABLE TRAZA"}).estado, 0);
        ASSERT_EQ(quillon({"sql", "CREATE TABLE TRAZA (paso nvarchar(20) NULL)"}).estado, 0);
    }
    QString archivo(const QString& nombre, const QByteArray& bytes) {
        QFile f(dir.filePath(nombre));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    QStringList traza() {
        const Salida s = quillon({"sql", "--tsv", "SELECT paso FROM TRAZA ORDER BY paso"});
        QStringList lineas = s.texto.split('\n', Qt::SkipEmptyParts);
        if (!lineas.isEmpty()) {
            lineas.removeFirst();  // the header
        }
        return lineas;
    }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(Scripts, AMissingObjectAtTheEndIsAFailure) {
    const Salida s = quillon({"script", archivo("falta.sql",
                                                "INSERT INTO TRAZA VALUES ('uno')\nGO\n"
                                                "SELECT * FROM NO_EXISTE_NUNCA\nGO\n")});
    EXPECT_EQ(s.estado, 1) << s.texto.toStdString();
    EXPECT_TRUE(s.texto.contains("Errores registrados: SI"));
    EXPECT_EQ(traza(), QStringList({"uno"}));  // sent once, however many passes
}

TEST_F(Scripts, EachUpgradeStepHasItsOwnTickAndPath) {
    archivo("completo.sql", "INSERT INTO TRAZA VALUES ('completo')\nGO\n"
                            "INSERT INTO TRAZA VALUES ('trigger') -- CREATE TRIGGER\nGO\n");
    archivo("COMPLETODROP.SQL", "INSERT INTO TRAZA VALUES ('drop') -- drop trigger\nGO\n");
    const QString completo = dir.filePath("completo.sql");

    // The drop companion alone, of a complete script elsewhere than the program.
    Salida s = quillon({"verificar", "--ruta-completo", completo, "--desactivar-disparadores"});
    EXPECT_EQ(s.estado, 0) << s.texto.toStdString() << s.errores.toStdString();
    EXPECT_EQ(traza(), QStringList({"drop"}));

    // A path without COMPLETO.SQL: the drop step runs it once, with its filter.
    const QString otro = archivo("todo.sql", "INSERT INTO TRAZA VALUES ('otro') -- drop trigger\n");
    s = quillon({"verificar", "--ruta-completo", otro, "--desactivar-disparadores"});
    EXPECT_EQ(s.estado, 0);
    EXPECT_EQ(traza(), QStringList({"drop", "otro"}));

    s = quillon({"verificar", "--ruta-completo", completo, "--disparadores"});
    EXPECT_EQ(traza(), QStringList({"drop", "otro", "trigger"}));

    // The window's default: the program's own folder, where there is no script.
    s = quillon({"verificar", "--vistas"});
    EXPECT_EQ(s.estado, 1);
    EXPECT_TRUE(s.errores.contains("vistas.sql")) << s.errores.toStdString();
}

TEST_F(Scripts, ABinaryFileNeverReachesTheTerminal) {
    QByteArray binario("\x7f" "ELF\x02\x01\x01\x00\x00\x00", 10);
    binario += "\x1b]0;titulo\x07\x1b[2J INSERT INTO TRAZA VALUES ('no')\n";
    for (int i = 0; i < 64; ++i) {
        binario += char(i);
    }
    const Salida s = quillon({"verificar", "--archivo", archivo("binario.bin", binario)});
    EXPECT_EQ(s.estado, 1);
    static const QRegularExpression control(QStringLiteral("[\\x00-\\x08\\x0b-\\x1f\\x7f]"));
    EXPECT_FALSE(s.texto.contains(control)) << s.texto.toStdString();
    EXPECT_FALSE(s.errores.contains(control)) << s.errores.toStdString();
    EXPECT_TRUE(traza().isEmpty());
}
