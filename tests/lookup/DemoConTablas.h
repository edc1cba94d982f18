#pragma once

#include "ado/Lanzamiento.h"
#include "ado/demo/Demo.h"
#include "app/Inicio.h"
#include "db/DB_Dll.h"

#include <gtest/gtest.h>

// The lookup tests run on the demo server, started as the program starts, with
// a few tables of their own.
namespace pruebas {

inline const QString kClaveOperador = QStringLiteral("Clave-Operador-1");

inline void crearDemoConTablas() {
    static bool hecho = false;
    if (hecho) {
        return;
    }
    const ado::Lanzamiento l =
        ado::demo::crear(QStringLiteral("Clave-Admin-1"), QStringLiteral("QX_ESTADISTICAS"),
                         QStringLiteral("RV_MONTECRISTAL"), kClaveOperador);
    ASSERT_TRUE(app::InicioSistema(false, ado::textoLanzamiento(l), QString(), 3));
    QStringList lotes = {
        "CREATE TABLE LKP_PRODUCTOS (ID int NOT NULL, CODIGO nvarchar(10) NOT NULL, "
        "DESCRIPCION nvarchar(50) NULL, PRECIO money NULL)",
        "CREATE TABLE LKP_CLIENTES (CODIGO nvarchar(10) NOT NULL, RAZON_SOCIAL nvarchar(60) NULL, "
        "CONTACTO nvarchar(60) NULL, Dada_De_Baja bit NOT NULL)",
        "INSERT INTO LKP_CLIENTES VALUES ('C1', N'Álvarez Hnos.', 'Ana', 0)",
        "INSERT INTO LKP_CLIENTES VALUES ('C2', N'Baja SA', 'Beto', 1)",
        "INSERT INTO LKP_CLIENTES VALUES ('C3', N'Cerámicas del Sur', 'Carla', 0)",
        "CREATE INDEX IX_LKP_PRODUCTOS ON LKP_PRODUCTOS (DESCRIPCION)",
        "INSERT INTO LKP_PRODUCTOS VALUES (2001, 'X1', N'Oferta 50% cliente', 1)",
        "INSERT INTO LKP_PRODUCTOS VALUES (2002, 'X2', N'Oferta 50 cliente', 1)",
        "INSERT INTO LKP_PRODUCTOS VALUES (2003, 'X3', N'O''Neil', 1)",
    };
    for (int i = 1; i <= 1500; ++i) {
        lotes << QStringLiteral(
                     "INSERT INTO LKP_PRODUCTOS VALUES (%1, 'P%2', N'Producto %3', %1.5)")
                     .arg(i)
                     .arg(i, 4, 10, QLatin1Char('0'))
                     .arg(i, 4, 10, QLatin1Char('0'));
    }
    db::DB_Dll& base = db::principal();
    QString lote = lotes.join(QLatin1Char('\n'));
    base.EjecutaConsultaSQL(lote);
    ASSERT_EQ(base.gCnn->errors().Count(), 0)
        << base.gCnn->errors().Item(0).Description.toStdString();
    hecho = true;
}

inline void configurar(const QString& clave, const QString& valor) {
    QString sql =
        QStringLiteral(
            "DELETE FROM TA_CONFIGURACION WHERE Clave = '%1'\n"
            "INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, ValorAux, PoliticaNegocio) "
            "VALUES ('Consultas', '%1', '%2', '', 0)")
            .arg(clave, valor);
    db::principal().EjecutaConsultaSQL(sql);
}

}  // namespace pruebas
