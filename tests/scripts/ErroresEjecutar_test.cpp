// The script runner's answer to each server error, by number: tolerated when a
// script runs again over objects it made, logged otherwise.
#include "scripts/Ejecutar.h"
#include "SoporteGuiones.h"

using namespace soporte;
using scripts::Ejecutar;
using scripts::ResultadoEjecutar;

namespace {

class ErroresEjecutar : public ::testing::Test {
  protected:
    ResultadoEjecutar correr(const QString& ruta) {
        scripts::OpcionesEjecutar opciones;
        opciones.abrirDocumento = [](const QString&) {};
        return Ejecutar(ruta, nullptr, QString(), permitir, false, opciones);
    }

    Operador op;
    bool permitir = false;
};

}  // namespace

// Which server errors the runner takes as expected on a second run (objects
// that already exist) and which it logs, each number as the engine raises it.
TEST_F(ErroresEjecutar, ToleratedAndLoggedErrorsByNumber) {
    struct Caso {
        const char* que;
        const char* preparacion;
        const char* lote;
        long nativo;
        bool registrado;
    };
    const Caso casos[] = {
        {"objeto existente", "", "CREATE TABLE T (id int NULL)", 2714, false},
        {"indice existente", "CREATE INDEX IX_T ON T (id)", "CREATE INDEX IX_T ON T (id)", 1913,
         false},
        {"clave primaria existente", "ALTER TABLE T ADD CONSTRAINT PK_T PRIMARY KEY (id)",
         "ALTER TABLE T ADD CONSTRAINT PK_T2 PRIMARY KEY (id)", 1779, false},
        {"predeterminado existente", "ALTER TABLE T ADD CONSTRAINT DF_T DEFAULT 0 FOR id",
         "ALTER TABLE T ADD DEFAULT 1 FOR id", 1781, false},
        {"columna inexistente", "", "SELECT nada FROM T", 207, true},
        {"clave duplicada", "ALTER TABLE T ADD CONSTRAINT PK_T PRIMARY KEY (id)",
         "INSERT INTO T (id) VALUES (1)", 2627, true},
        {"nulo", "", "INSERT INTO T (id) VALUES (NULL)", 515, true},
        {"truncado", "", "INSERT INTO T (id, nombre) VALUES (2, 'DEMASIADO LARGO')", 8152, true},
        {"regla", "", "RAISERROR('La regla no se cumple', 16, 1)", 50000, true},
        {"sintaxis", "", "SELECT FROM WHERE (", 102, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        abrirBaseNueva();
        ejecutar({"CREATE TABLE T (id int NOT NULL, nombre nvarchar(5) NULL)",
                  "INSERT INTO T (id) VALUES (1)"});
        if (*c.preparacion) {
            ejecutar({QString::fromLatin1(c.preparacion)});
        }
        long nativo = 0;
        try {
            db::principal().gCnn->Execute(QString::fromLatin1(c.lote));
        } catch (const platform::RunError& e) {
            nativo = e.nativeError();
        }
        EXPECT_EQ(nativo, c.nativo);
        const ResultadoEjecutar r =
            correr(escribir("numero.sql", QStringLiteral("%1\nGO\n").arg(c.lote)));
        EXPECT_EQ(r.erroresRegistrados, c.registrado);
        EXPECT_EQ(leer(r.archivoErrores).contains(QByteArray("  Error ") +
                                                  QByteArray::number(qint64(c.nativo)) + ' '),
                  c.registrado);
    }
}
