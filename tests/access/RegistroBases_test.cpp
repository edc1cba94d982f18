#include "access/RegistroBases.h"

#include "SoporteAcceso.h"
#include "ui/ReporteErrores.h"
#include "platform/ArchivoTexto.h"
#include "platform/Utilidades.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using acceso::EntradaBase;
using acceso::RegistroBases;
using pruebas::escribirBytes;
using pruebas::leerBytes;

namespace {

class Registro : public ::testing::Test {
  protected:
    QString ruta() const { return carpeta_.filePath(QStringLiteral("BASES.TXT")); }
    RegistroBases registro() {
        return RegistroBases(ruta(), [this](const QString& n) { notas.push_back(n); });
    }
    QByteArray clave(const QString& texto) const { return platform::Codificar(texto).toLatin1(); }

    QTemporaryDir carpeta_;
    QStringList notas;
};

TEST_F(Registro, RegistrationAppendsOneLineInTheStoredFormat) {
    registro().registrar(
        acceso::nombreRegistro(QStringLiteral(" ma_base "), QStringLiteral("srv01:1433")),
        QStringLiteral("MA_BASE"), QStringLiteral("MA_BASE"), QStringLiteral("MA_BASE"),
        QStringLiteral(" srv01:1433 "));
    registro().registrar(QStringLiteral("AÑO / SRV02"), QStringLiteral("AÑO"),
                         QStringLiteral("AÑO"), QStringLiteral("AÑO"), QStringLiteral("srv02"));

    const QByteArray esperado = "MA_BASE / SRV01,MA_BASE,MA_BASE," + clave("MA_BASE") +
                                ",srv01:1433\r\n"
                                "A\xD1O / SRV02,A\xD1O,A\xD1O," +
                                clave(QStringLiteral("AÑO")) + ",srv02\r\n";
    EXPECT_EQ(leerBytes(ruta()), esperado);
    // The password field is scrambled, not the plain database name.
    EXPECT_NE(clave("MA_BASE"), "MA_BASE");

    const auto entradas = registro().leer();
    ASSERT_EQ(entradas.size(), 2u);
    EXPECT_EQ(entradas[1].nombre, QStringLiteral("AÑO / SRV02"));
    EXPECT_EQ(entradas[1].password, QStringLiteral("AÑO"));
    EXPECT_EQ(entradas[0].servidor, QStringLiteral("srv01:1433"));
    EXPECT_TRUE(notas.isEmpty());
}

TEST_F(Registro, NameIsUpperCasedDatabaseAndServerWithoutPort) {
    EXPECT_EQ(acceso::nombreRegistro(QStringLiteral("ma_base"), QStringLiteral(" srv01:1433")),
              QStringLiteral("MA_BASE / SRV01"));
    EXPECT_EQ(acceso::nombreRegistro(QStringLiteral("b"), QStringLiteral("srv\\inst")),
              QStringLiteral("B / SRV\\INST"));
}

// A registry written by another program must still list every named line:
// what cannot be read of a line is left empty and noted, never the whole line.
TEST_F(Registro, MalformedLinesAreListedWithWhatCanBeRead) {
    const QByteArray buena = "BUENA / S,BUENA,BUENA," + clave("BUENA") + ",s\r\n";
    struct Caso {
        const char* nombre;
        QByteArray linea;
        const char* base;
        const char* servidor;
        int notas;
    } casos[] = {
        {"fewer fields", "CORTA / S,CORTA,CORTA," + clave("CORTA") + "\r\n", "CORTA", "", 1},
        {"stray comma", "COMA / S,CO,MA,COMA," + clave("COMA") + ",s\r\n", "CO", nullptr, 2},
        {"password not scrambled", "PLANA / S,PLANA,PLANA,secreto,s\r\n", "PLANA", "s", 1},
        {"password damaged", "ROTA / S,ROTA,ROTA," + clave("ROTA").left(3) + ",s\r\n", "ROTA",
         "s", 1},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        notas.clear();
        escribirBytes(ruta(), caso.linea + buena + "\r\n");
        const auto entradas = registro().leer();
        ASSERT_EQ(entradas.size(), 2u);
        EXPECT_EQ(entradas[0].baseDeDatos, QString::fromLatin1(caso.base));
        if (caso.servidor) {  // a stray comma shifts the fields after it
            EXPECT_EQ(entradas[0].servidor, QString::fromLatin1(caso.servidor));
        }
        EXPECT_EQ(entradas[1].nombre, QStringLiteral("BUENA / S"));
        EXPECT_EQ(registro().nombres().size(), 2);
        ASSERT_GE(notas.size(), caso.notas);
        EXPECT_TRUE(notas[0].contains(QStringLiteral("linea 1"))) << notas[0].toStdString();
        // The stored secret never reaches the log.
        EXPECT_FALSE(notas.join(' ').contains(QStringLiteral("secreto")));
    }
}

TEST_F(Registro, DefaultNoteGoesToTheErrorLog) {
    escribirBytes(ruta(), "SOLO,DOS\r\n");
    ASSERT_EQ(RegistroBases(ruta()).leer().size(), 1u);
    const QString log = platform::deWindows1252(leerBytes(ui::RutaLogAvisoError()));
    EXPECT_TRUE(log.contains(QStringLiteral("BASES.TXT: linea 1 leida en parte")))
        << log.toStdString();
    EXPECT_TRUE(log.endsWith(QStringLiteral("\r\n")));
}

TEST_F(Registro, ListSkipsEmptyNamesAndLookupIsExactCaseUnlessAsked) {
    escribirBytes(ruta(), " ,X,X," + clave("X") + ",s1\n" +  // LF alone is accepted too
                              "Mi Base / S2,MB,MB," + clave("MB") + ",s2:1500\r\n");
    EXPECT_EQ(registro().nombres(), QStringList{QStringLiteral("Mi Base / S2")});
    EXPECT_FALSE(registro().buscar(QStringLiteral("MI BASE / S2")));
    const auto entrada = registro().buscar(QStringLiteral(" Mi Base / S2 "));
    ASSERT_TRUE(entrada);
    EXPECT_EQ(entrada->servidor, QStringLiteral("s2:1500"));
    EXPECT_TRUE(registro().buscar(QStringLiteral("MI BASE / S2"), true));
}

TEST_F(Registro, MissingFileIsAnEmptyRegistry) {
    EXPECT_FALSE(registro().existe());
    EXPECT_TRUE(registro().leer().empty());
}

TEST_F(Registro, AppendingToAFileWithoutFinalLineEndStartsANewLine) {
    escribirBytes(ruta(), "A / S,A,A," + clave("A") + ",s");
    registro().registrar(QStringLiteral("B / S"), QStringLiteral("B"), QStringLiteral("B"),
                         QStringLiteral("B"), QStringLiteral("s"));
    EXPECT_EQ(registro().nombres(),
              (QStringList{QStringLiteral("A / S"), QStringLiteral("B / S")}));
    EXPECT_TRUE(notas.isEmpty());
}

TEST_F(Registro, FieldsThatWouldBreakTheFormatAreRefusedAndNothingIsWritten) {
    for (const QString& servidor :
         {QStringLiteral("srv,1433"), QStringLiteral("srv\r\nX"), QStringLiteral("sërvΩ")}) {
        SCOPED_TRACE(servidor.toStdString());
        try {
            registro().registrar(QStringLiteral("B / S"), QStringLiteral("B"), QStringLiteral("B"),
                                 QStringLiteral("B"), servidor);
            ADD_FAILURE() << "accepted";
        } catch (const platform::RunError& e) {
            EXPECT_EQ(e.number(), platform::err::kInvalidCall);
        }
        EXPECT_FALSE(registro().existe());
    }
}

TEST_F(Registro, RegistrationWritesInTheEncodingOfAFileSavedByAnEditor) {
    const QString primera = QStringLiteral("A / S,A,A,") + platform::Codificar(QStringLiteral("A")) +
                            QStringLiteral(",s");
    const struct {
        const char* nombre;
        platform::Codificacion como;
        QString texto;
    } casos[] = {
        {"utf-8", platform::Codificacion::Utf8, primera + QStringLiteral("\r\n")},
        {"utf-16le without a last line end", platform::Codificacion::Utf16LE, primera},
        {"utf-16be", platform::Codificacion::Utf16BE, primera + QStringLiteral("\r\n")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        escribirBytes(ruta(), platform::codificarTexto(c.texto, c.como));
        registro().registrar(QStringLiteral("AÑO / S"), QStringLiteral("AÑO"),
                             QStringLiteral("AÑO"), QStringLiteral("AÑO"), QStringLiteral("s"));
        const auto entradas = registro().leer();
        ASSERT_EQ(entradas.size(), 2u);
        EXPECT_EQ(entradas[0].nombre, QStringLiteral("A / S"));
        EXPECT_EQ(entradas[1].nombre, QStringLiteral("AÑO / S"));
        EXPECT_EQ(entradas[1].password, QStringLiteral("AÑO"));
    }
    EXPECT_TRUE(notas.isEmpty());
}

TEST_F(Registro, AFirstLineThatWouldReadAsAByteOrderMarkIsRefused) {
    const QStringList nombres{QStringLiteral("ÿþ"), QStringLiteral("þÿX"), QStringLiteral("ï»¿X")};
    for (const QString& nombre : nombres) {
        SCOPED_TRACE(nombre.toStdString());
        try {
            registro().registrar(nombre, QStringLiteral("B"), QStringLiteral("B"),
                                 QStringLiteral("B"), QStringLiteral("s"));
            ADD_FAILURE() << "accepted";
        } catch (const platform::RunError& e) {
            EXPECT_EQ(e.number(), platform::err::kInvalidCall);
        }
        EXPECT_FALSE(registro().existe());
    }
    // After another line the same names are plain text.
    registro().registrar(QStringLiteral("A / S"), QStringLiteral("A"), QStringLiteral("A"),
                         QStringLiteral("A"), QStringLiteral("s"));
    for (const QString& nombre : nombres) {
        registro().registrar(nombre, QStringLiteral("B"), QStringLiteral("B"), QStringLiteral("B"),
                             QStringLiteral("s"));
    }
    EXPECT_EQ(registro().nombres(), QStringList{QStringLiteral("A / S")} + nombres);
}

}  // namespace
