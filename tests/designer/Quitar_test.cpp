// Removing a custom column by rebuilding its table, against the demo server:
// what stays, what goes, and that any failure leaves the table exactly as it was.
#include "designer/LectorDefinicion.h"
#include "designer/Reconstruccion.h"
#include "platform/ArchivoTexto.h"
#include "scripts/Ejecutar.h"
#include "tests/designer/ConDemo.h"
#include "tests/support/TestEnv.h"

#include <sys/resource.h>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <csignal>

using prueba::ConDemo;

namespace {

// Everything a rebuild must keep, as text: columns with type, size,
// nullability and default; keys and indexes; triggers; every row.
QString foto(ConDemo& t, db::DB_Dll& base, const QString& tabla,
             std::function<QStringList(const QString&)> filas) {
    const designer::DefinicionTabla def = designer::leerDefinicion(base, tabla);
    QStringList partes;
    for (const auto& c : def.columnas) {
        partes << QStringLiteral("col %1 %2 nulos=%3 def=%4 (%5) id=%6")
                      .arg(c.nombre, designer::tipoDeclarado(c))
                      .arg(c.nulos)
                      .arg(c.porDefecto, c.nombrePorDefecto)
                      .arg(c.identidad);
    }
    for (const auto& i : def.indices) {
        partes << QStringLiteral("idx %1 pk=%2 u=%3 %4")
                      .arg(i.nombre)
                      .arg(i.clavePrimaria)
                      .arg(i.unico)
                      .arg(i.columnas.join(','));
    }
    for (const auto& c : def.checks) {
        partes << QStringLiteral("chk %1 %2").arg(c.nombre, c.definicion);
    }
    for (int k = 0; k < def.triggers.size(); ++k) {
        // The runner ends every batch with a line end; a re-created trigger's
        // stored text may therefore gain one at its very end.
        QString texto = def.triggers[k];
        while (texto.endsWith(QLatin1Char('\n')) || texto.endsWith(QLatin1Char('\r'))) {
            texto.chop(1);
        }
        partes << QStringLiteral("tr %1 %2")
                      .arg(def.nombresTriggers.value(k),
                           texto.replace(QStringLiteral("\r\n"), " / "));
    }
    for (const QString& fila : filas(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(tabla))) {
        partes << QStringLiteral("fila ") + fila;
    }
    return partes.join('\n');
}

// Files of this process cannot grow past `bytes` while it lives, as on a disk
// that fills up: a write beyond it fails instead of ending the process.
class DiscoLleno {
  public:
    explicit DiscoLleno(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &antes_);
        senal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit l = antes_;
        l.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~DiscoLleno() {
        setrlimit(RLIMIT_FSIZE, &antes_);
        std::signal(SIGXFSZ, senal_);
    }
    DiscoLleno(const DiscoLleno&) = delete;
    DiscoLleno& operator=(const DiscoLleno&) = delete;

  private:
    rlimit antes_{};
    void (*senal_)(int) = SIG_DFL;
};

}  // namespace

class Quitar : public ConDemo {
  protected:
    QString fotoDe(const QString& tabla) {
        return foto(*this, base(), tabla, [this](const QString& sql) { return filas(sql); });
    }

    // Confirms the removal and gives the deletion password the runner asks for.
    void confirmar() {
        operador.responder(ui::kYes);
        operador.responderTexto(QStringLiteral("KXPT@"));
    }
};

TEST_F(Quitar, RemovesTheColumnAndKeepsEverythingElse) {
    ASSERT_TRUE(agregar("MA_CHOFERES", "Antiguedad", "int", "", "18", ">", "15", "Edad invalida"));
    ASSERT_TRUE(agregar("MA_CHOFERES", "Region", "nvarchar", "12", "'Norte'"));
    ASSERT_TRUE(agregar("MA_CHOFERES", "Memo", "nvarchar", "40", "", "<>", "x", "No x"));
    ASSERT_EQ(ejecutar("UPDATE MA_CHOFERES SET P_Antiguedad = 40, P_Memo = Nombre"), "");
    ASSERT_EQ(ejecutar("ALTER TABLE dbo.MA_CHOFERES ADD CONSTRAINT CK_MA_CHOFERES_Nombre CHECK "
                       "(Nombre <> '')"),
              "");
    const QString sinMemo = fotoDe("MA_CHOFERES");

    d->seleccionarTabla("MA_CHOFERES");
    d->seleccionarCampo(indiceDe("P_Memo"));
    ASSERT_TRUE(barra.BorrarEnabled());
    confirmar();
    d->comando("BORRAR");
    EXPECT_EQ(operador.pendientes(), 0u);
    // The operator was asked with the column and the table named.
    ASSERT_FALSE(operador.mostrados().empty());
    EXPECT_TRUE(operador.mostrados().front().prompt.contains("P_Memo"));
    EXPECT_TRUE(operador.mostrados().front().prompt.contains("MA_CHOFERES"));
    EXPECT_FALSE(d->campos.contains("P_Memo"));

    // Rows, the other columns with their defaults, keys, indexes and the other
    // column's rule are as before, without the removed column.
    QStringList esperado;
    for (const QString& l : sinMemo.split('\n')) {
        if (!l.contains("P_Memo")) {
            esperado << l;
        }
    }
    QStringList ahora = fotoDe("MA_CHOFERES").split('\n');
    // Row lines lose their last value (the removed column was the last one).
    for (QString& l : esperado) {
        if (l.startsWith("fila ")) {
            l = l.section('|', 0, -2);
        }
    }
    EXPECT_EQ(ahora, esperado);
    EXPECT_TRUE(ejecutar("INSERT INTO MA_CHOFERES (Codigo, Nombre, Activo, P_Antiguedad) VALUES "
                         "('Q1', 'N', 1, 3)")
                    .contains("Edad invalida"));
    EXPECT_EQ(ejecutar("INSERT INTO MA_CHOFERES (Codigo, Nombre) VALUES ('Q2', 'N')"), "");
    EXPECT_NE(ejecutar("INSERT INTO MA_CHOFERES (Codigo, Nombre) VALUES ('Q3', '')"), "");
    EXPECT_EQ(uno("SELECT P_Region, P_Antiguedad, Activo FROM MA_CHOFERES WHERE Codigo = 'Q2'"),
              "Norte|18|true");
    // The script stays in the temporary folder.
    EXPECT_TRUE(QFile::exists(d->ultimoScript()));
    EXPECT_TRUE(d->ultimoScript().startsWith(QDir(testenv::temp()).absolutePath()));
}

TEST_F(Quitar, KeepsTheComputedColumnsAndTheirValues) {
    ASSERT_TRUE(agregar("V_MA_ARTICULOS", "Origen", "nvarchar", "20"));
    ASSERT_TRUE(agregar("V_MA_ARTICULOS", "Peso", "int"));
    ASSERT_EQ(ejecutar("ALTER TABLE dbo.V_MA_ARTICULOS ADD Doble AS P_Peso * 2, "
                       "Triple AS P_Peso * 3 PERSISTED"),
              "");
    ASSERT_EQ(ejecutar("UPDATE V_MA_ARTICULOS SET P_Peso = 5"), "");
    d->seleccionarTabla("V_MA_ARTICULOS");
    d->seleccionarCampo(indiceDe("P_Origen"));
    confirmar();
    EXPECT_TRUE(d->BorrarCampo());
    EXPECT_EQ(uno("SELECT COUNT(*) FROM sys.computed_columns WHERE object_id = "
                  "OBJECT_ID('V_MA_ARTICULOS') AND (name = 'Doble' AND is_persisted = 0 OR "
                  "name = 'Triple' AND is_persisted = 1)"),
              "2");
    EXPECT_EQ(uno("SELECT MIN(Doble), MAX(Triple) FROM V_MA_ARTICULOS"), "10|15");
}

TEST_F(Quitar, RemovesTheOnlyCustomColumnOfAPlainTable) {
    ASSERT_TRUE(agregar("V_MA_ARTICULOS", "Origen", "nvarchar", "20"));
    const QString antes = fotoDe("V_MA_ARTICULOS");
    d->seleccionarCampo(indiceDe("P_Origen"));
    confirmar();
    EXPECT_TRUE(d->BorrarCampo());
    EXPECT_EQ(fotoDe("V_MA_ARTICULOS").split('\n').filter("idx ").join('\n'),
              antes.split('\n').filter("idx ").join('\n'));
    EXPECT_EQ(uno("SELECT COUNT(*) FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = "
                  "'V_MA_ARTICULOS' AND COLUMN_NAME = 'P_Origen'"),
              "0");
}

TEST_F(Quitar, RefusalsLeaveTheTableAlone) {
    ASSERT_TRUE(agregar("P_MA_EMPRESAS", "Rubro", "nvarchar", "20"));
    const QString antes = fotoDe("P_MA_EMPRESAS");
    d->seleccionarCampo(indiceDe("P_Rubro"));

    operador.responder(ui::kNo);  // the operator thinks again
    EXPECT_FALSE(d->BorrarCampo());

    operador.responder(ui::kYes);
    operador.responderTexto(QStringLiteral("otra"));  // wrong deletion password
    EXPECT_FALSE(d->BorrarCampo());
    EXPECT_EQ(fotoDe("P_MA_EMPRESAS"), antes);

    d->seleccionarCampo(0);  // not a custom column
    const std::size_t vistos = operador.mostrados().size();
    EXPECT_FALSE(d->BorrarCampo());
    EXPECT_TRUE(operador.mostrados().at(vistos).prompt.contains("campos personalizados"));
    EXPECT_EQ(fotoDe("P_MA_EMPRESAS"), antes);
}

// The rebuild is cut short before each of its statements in turn: the runner
// stops at the injected failure and the table is exactly as it was every time.
TEST_F(Quitar, AFailureAtAnyStatementLeavesTheTableUnchanged) {
    ASSERT_TRUE(
        agregar("MA_CUENTASADIC", "Limite", "money", "", "0", ">", "-1", "Limite invalido"));
    ASSERT_TRUE(agregar("MA_CUENTASADIC", "Aviso", "nvarchar", "40", "'-'", "<>", "x", "No x"));
    const QString antes = fotoDe("MA_CUENTASADIC");
    const designer::DefinicionTabla def = designer::leerDefinicion(base(), "MA_CUENTASADIC");
    const QStringList lotes = designer::lotesQuitarCampo(def, "P_Aviso");
    ASSERT_GT(lotes.size(), 8);
    const QString ruta = QDir(testenv::temp()).filePath("falla.TXT");
    for (int k = 1; k < lotes.size(); ++k) {
        SCOPED_TRACE(k);
        QStringList conFalla = lotes;
        conFalla.insert(k, QStringLiteral("RAISERROR ('falla inyectada', 16, 1)"));
        bool permitir = true;
        const scripts::ResultadoEjecutar r =
            designer::correrReconstruccion(conFalla, ruta, permitir);
        EXPECT_TRUE(r.detenido);
        EXPECT_TRUE(r.descripcionError.contains("falla inyectada"))
            << r.descripcionError.toStdString();
        EXPECT_EQ(fotoDe("MA_CUENTASADIC"), antes);
    }
}

// A missing object is an error the runner usually tolerates; here it must stop
// the rebuild after the old table was already dropped, and undo that drop.
TEST_F(Quitar, AToleratedErrorAfterTheDropStillUndoesEverything) {
    ASSERT_TRUE(agregar("V_MA_MANTENIMIENTOS", "Taller", "nvarchar", "20", "'Propio'"));
    const QString antes = fotoDe("V_MA_MANTENIMIENTOS");
    const designer::DefinicionTabla def = designer::leerDefinicion(base(), "V_MA_MANTENIMIENTOS");
    QStringList lotes = designer::lotesQuitarCampo(def, "P_Taller");
    const int corte = static_cast<int>(lotes.indexOf(QRegularExpression("^DROP TABLE.*"))) + 1;
    ASSERT_GT(corte, 1);
    lotes.insert(corte, QStringLiteral("SELECT * FROM tabla_que_no_existe"));
    const QString ruta = QDir(testenv::temp()).filePath("tolerado.TXT");
    bool permitir = true;
    EXPECT_TRUE(designer::correrReconstruccion(lotes, ruta, permitir).detenido);
    EXPECT_EQ(fotoDe("V_MA_MANTENIMIENTOS"), antes);
}

// The disk fills up while the script is written: no part of it is left to run,
// and the table is untouched.
TEST_F(Quitar, AScriptThatCannotBeWrittenWholeNeverRuns) {
    ASSERT_TRUE(agregar("V_MA_MANTENIMIENTOS", "Costo", "nvarchar", "20"));
    const QString antes = fotoDe("V_MA_MANTENIMIENTOS");
    const QStringList lotes = designer::lotesQuitarCampo(
        designer::leerDefinicion(base(), "V_MA_MANTENIMIENTOS"), "P_Costo");
    ASSERT_GT(designer::textoScript(lotes).size(), 512);
    const QString ruta = QDir(testenv::temp()).filePath("lleno.TXT");
    QFile::remove(ruta);
    bool permitir = true;
    {
        DiscoLleno lleno(256);
        EXPECT_THROW(designer::correrReconstruccion(lotes, ruta, permitir), platform::RunError);
    }
    EXPECT_FALSE(QFile::exists(ruta));
    EXPECT_EQ(fotoDe("V_MA_MANTENIMIENTOS"), antes);
}
