// Sample rows of the shared tables: configuration, users, menu and tasks, the
// audit trail, the error table and the group's companies.
#include "ado/demo/DatosDemo.h"
#include "ado/demo/Demo.h"
#include "ado/demo/Guion.h"

#include <QDateTime>

namespace ado::demo {

namespace {

using Fila = std::vector<QVariant>;

QString configuracion() {
    struct Clave {
        const char* grupo;
        const char* clave;
        const char* valor;
        bool politica;
    };
    static const Clave claves[] = {
        {"Consultas", "MostrarStockenConsultas", "SI", false},
        {"Titulos", "TituloClientes", "Clientes", false},
        {"Titulos", "TituloProveedores", "Proveedores", false},
        {"Seguridad", "EXIGECLAVECONSULTALIKEARTICULOS", "NO", true},
        {"Consultas", "UsaConsultaLike", "SI", false},
        {"Numeros", "CantidadDecimales", "2", false},
        {"Seguridad", "SS_CONFIDENCIALIDAD", "SI", true},
        {"Numeros", "CantidadDecimalesVentas", "2", false},
        {"Ventas", "UsaMultilesMonedas", "NO", true},
        {"Ventas", "UsaFacturaProforma", "SI", true},
        {"Contabilidad", "USACCOSTO", "SI", true},
        {"Stock", "USA_STK_STOCK_UDKG", "NO", false},
        {"Stock", "UNIDADDEMEDIDA_M3", "m³", false},
        {"Stock", "UNIDADDEMEDIDA_BL", "bulto", false},
        {"Stock", "UNIDADDEMEDIDA_KG", "kg", false},
        {"Contabilidad", "PERIODO", "2026", true},
        {"Empresa", "RazonSocialPorUneg", "NO", false},
        {"Stock", "VALIDACODIGOBARRA", "SI", false},
        {"Apariencia", "CFondo", "16777215", false},
        {"Apariencia", "CLetra", "0", false},
        {"Modulos", "ModuloOrdenDeTrabajo", "SI", false},
        {"Ventas", "V_ModificaCPrecio", "NO", true},
        {"Compras", "C_ModificaCPrecio", "SI", true},
        {"Modulos", "MADERERA", "NO", false},
        {"Contabilidad", "CuentaCtroDist", "4.1.01", false},
        {"Ventas", "MaxDto", "15", true},
        {"Ventas", "MaxDtoProforma", "20", true},
        {"Seguridad", "PideClave_StockNeg", "SI", true},
        {"Seguridad", "PideClave_MarkUpBase", "NO", true},
        {"Seguridad", "PideClave_LimiteCredito", "SI", true},
        {"Seguridad", "SS_BloqueoActivo", "NO", true},
        {"Ventas", "UTILIZARFECHADIA", "SI", false},
        {"Stock", "AsignacionAutomaticaDeLoteING", "NO", false},
        {"Stock", "AsignacionAutomaticaDeLoteINGOP", "NO", false},
        {"Impuestos", "CONDIVAEMPRESA", "1", true},
        {"Consultas", "Top_Default", "1000", false},
        {"Apariencia", "THEME", "1", false},
        {"Empresa", "NombreEmpresa", "Transportes y Suministros Peñalara, S.L.", false},
    };
    std::vector<Fila> filas;
    for (const Clave& c : claves) {
        filas.push_back({QString::fromUtf8(c.grupo), QString::fromUtf8(c.clave).toUpper(),
                         QString::fromUtf8(c.valor), QString(), c.politica});
    }
    return inserciones(QStringLiteral("TA_CONFIGURACION"),
                       {QStringLiteral("Grupo"), QStringLiteral("Clave"), QStringLiteral("Valor"),
                        QStringLiteral("ValorAux"), QStringLiteral("PoliticaNegocio")},
                       filas);
}

QString usuarios(const QString& administrador) {
    const std::vector<Fila> filas = {
        {administrador, QStringLiteral("Administrador del sistema"), 1, QStringLiteral("   1"),
         true, QStringLiteral("sistemas@penalara.example"), true},
        {QStringLiteral("MGARCIA"), QStringLiteral("María García Núñez"), 0, QStringLiteral("   1"),
         true, QStringLiteral("mgarcia@penalara.example"), true},
        {QStringLiteral("JLOPEZ"), QStringLiteral("José Luis López Ibáñez"), 0,
         QStringLiteral("   2"), false, QStringLiteral("jlopez@penalara.example"), true},
        {QStringLiteral("ASANCHEZ"), QStringLiteral("Ángela Sánchez Peña"), 1,
         QStringLiteral("   1"), true, QStringLiteral("asanchez@penalara.example"), true},
        {QStringLiteral("RMARTIN"), QStringLiteral("Rubén Martín Olmedo"), 0,
         QStringLiteral("   3"), false, QVariant(), false},
        {kOperador, QStringLiteral("Operador de la demostración"), 0, QStringLiteral("   1"),
         false, QVariant(), true},
    };
    return inserciones(
        QStringLiteral("TA_USUARIOS"),
        {QStringLiteral("Nombre"), QStringLiteral("NombreCompleto"),
         QStringLiteral("Administrador"), QStringLiteral("UNegocio"), QStringLiteral("verproforma"),
         QStringLiteral("Email"), QStringLiteral("Activo")},
        filas);
}

QString menu() {
    const std::vector<Fila> filas = {
        {QStringLiteral("000"), QStringLiteral("DE000DA"), QStringLiteral("Menu Principal"),
         QVariant(), 0},
        {QStringLiteral("100"), QStringLiteral("VENTAS"), QStringLiteral("Ventas"),
         QStringLiteral("000"), 1},
        {QStringLiteral("110"), QStringLiteral("VENTAS\\FACTURACION"),
         QStringLiteral("Facturación"), QStringLiteral("100"), 1},
        {QStringLiteral("200"), QStringLiteral("COMPRAS"), QStringLiteral("Compras"),
         QStringLiteral("000"), 2},
        {QStringLiteral("300"), QStringLiteral("STOCK"), QStringLiteral("Gestión de stock"),
         QStringLiteral("000"), 3},
        {QStringLiteral("400"), QStringLiteral("FLOTA"), QStringLiteral("Flota y mantenimiento"),
         QStringLiteral("000"), 4},
        {QStringLiteral("900"), QStringLiteral("QUILLON"), QStringLiteral("Campos personalizados"),
         QStringLiteral("000"), 9},
        {QStringLiteral("910"), QStringLiteral("QUILLON\\VERIFICA"),
         QStringLiteral("Actualización de la base de datos"), QStringLiteral("900"), 1},
    };
    return inserciones(QStringLiteral("TA_MENU"),
                       {QStringLiteral("Clave"), QStringLiteral("Proceso"),
                        QStringLiteral("Nombre"), QStringLiteral("Padre"), QStringLiteral("Orden")},
                       filas);
}

QString tareas(const QString& administrador) {
    const std::vector<std::pair<QString, const char*>> asignadas = {
        {administrador, "000"},
        {administrador, "900"},
        {administrador, "910"},
        {QStringLiteral("ASANCHEZ"), "000"},
        {QStringLiteral("ASANCHEZ"), "900"},
        {QStringLiteral("MGARCIA"), "000"},
        {QStringLiteral("MGARCIA"), "100"},
        {QStringLiteral("MGARCIA"), "110"},
        {QStringLiteral("JLOPEZ"), "000"},
        {QStringLiteral("JLOPEZ"), "200"},
        {QStringLiteral("JLOPEZ"), "300"},
        {QStringLiteral("RMARTIN"), "400"},
        {kOperador, "000"},
        {kOperador, "100"},
    };
    std::vector<Fila> filas;
    for (const auto& [usuario, tarea] : asignadas) {
        filas.push_back({usuario, QString::fromLatin1(tarea)});
    }
    return inserciones(QStringLiteral("TA_TAREAS"),
                       {QStringLiteral("USUARIO"), QStringLiteral("TAREA")}, filas);
}

QString accesos(const QString& administrador) {
    const QStringList maquinas = {QStringLiteral("ADMIN-PC"), QStringLiteral("VENTAS-01"),
                                  QStringLiteral("ALMACEN-02"), QStringLiteral("TALLER")};
    const QStringList quienes = {administrador.toUpper(), QStringLiteral("MGARCIA"),
                                 QStringLiteral("JLOPEZ"), QStringLiteral("RMARTIN")};
    const QStringList formularios = {QStringLiteral("QUILLON"), QStringLiteral("VENTAS"),
                                     QStringLiteral("STOCK"), QStringLiteral("FLOTA")};
    const QStringList tareas = {QStringLiteral("CAMPOS PERSONALIZADOS"), QStringLiteral("VENTAS"),
                                QStringLiteral("GESTIÓN DE STOCK"),
                                QStringLiteral("FLOTA Y MANTENIMIENTO")};
    std::vector<Fila> filas;
    QDateTime momento(QDate(2026, 11, 2), QTime(8, 5));
    for (int i = 0; i < 24; ++i) {
        const int k = i % 4;
        filas.push_back({maquinas[k], quienes[k], formularios[k], tareas[k],
                         momento.toString(QStringLiteral("dd/MM/yy hh:mm")), quienes[k]});
        momento = momento.addSecs(60 * 60 * 7 + 60 * 13 * (i % 5));
    }
    return inserciones(
        QStringLiteral("Control_Acceso"),
        {QStringLiteral("Maquina"), QStringLiteral("Usuario"), QStringLiteral("Formulario"),
         QStringLiteral("Tarea"), QStringLiteral("Ingreso"), QStringLiteral("NombreUsuario")},
        filas);
}

QString errores() {
    const std::vector<Fila> filas = {
        {QStringLiteral("VENTAS"), QStringLiteral("03/11/26 10:42"), -2147217873,
         QStringLiteral("Violation of PRIMARY KEY constraint 'PK_MA_CUENTAS'. Cannot insert "
                        "duplicate key in object 'MA_CUENTAS'."),
         QStringLiteral("INSERT INTO MA_CUENTAS (Codigo, Nombre, Tipo) VALUES ('C0001', "
                        "'Prueba', 'C')"),
         QStringLiteral("VENTAS-01"), QStringLiteral("MGARCIA")},
        {QStringLiteral("STOCK"), QStringLiteral("05/11/26 17:03"), -2147217865,
         QStringLiteral("Invalid object name 'MA_ARTICULOS'."),
         QStringLiteral("UPDATE MA_ARTICULOS SET Stock = 0 WHERE IdArticulo = 'A0001'"),
         QStringLiteral("ALMACEN-02"), QStringLiteral("JLOPEZ")},
    };
    return inserciones(QStringLiteral("AUX_ERR"),
                       {QStringLiteral("Proceso"), QStringLiteral("fecha"), QStringLiteral("Error"),
                        QStringLiteral("Descripcion"), QStringLiteral("SQL"), QStringLiteral("pc"),
                        QStringLiteral("Usuario")},
                       filas);
}

QString empresas() {
    const std::vector<Fila> filas = {
        {QStringLiteral("01"), QStringLiteral("Transportes y Suministros Peñalara, S.L."),
         QStringLiteral("B28123456"), QStringLiteral("Calle de Alcalá, 214"),
         QStringLiteral("Madrid"), QStringLiteral("Madrid"), QStringLiteral("+34 913 456 780"),
         QStringLiteral("info@penalara.example"), QStringLiteral("EUR"), QDate(1998, 3, 2)},
        {QStringLiteral("02"), QStringLiteral("Logística Guadarrama, S.A."),
         QStringLiteral("A40234567"), QStringLiteral("Avenida de Segovia, 33"),
         QStringLiteral("Segovia"), QStringLiteral("Segovia"), QStringLiteral("+34 921 112 233"),
         QStringLiteral("contacto@guadarrama.example"), QStringLiteral("EUR"), QDate(2004, 9, 15)},
        {QStringLiteral("03"), QStringLiteral("Talleres Núñez e Hijos, S.L."),
         QStringLiteral("B45345678"), QStringLiteral("Polígono Santa María de Benquerencia, 12"),
         QStringLiteral("Toledo"), QStringLiteral("Toledo"), QStringLiteral("+34 925 230 110"),
         QStringLiteral("taller@nunez.example"), QStringLiteral("EUR"), QDate(2011, 1, 10)},
        {QStringLiteral("04"), QStringLiteral("Distribuciones Atlántico Coruña, S.L."),
         QStringLiteral("B15456789"), QStringLiteral("Rúa Real, 77"), QStringLiteral("A Coruña"),
         QStringLiteral("A Coruña"), QStringLiteral("+34 981 220 440"), QVariant(),
         QStringLiteral("EUR"), QDate(2016, 6, 1)},
        {QStringLiteral("05"), QStringLiteral("Peñalara Portugal, Lda."),
         QStringLiteral("PT509876543"), QStringLiteral("Rua Augusta, 150"),
         QStringLiteral("Lisboa"), QStringLiteral("Lisboa"), QStringLiteral("+351 213 400 500"),
         QStringLiteral("geral@penalara-pt.example"), QStringLiteral("EUR"), QDate(2019, 2, 18)},
    };
    return inserciones(
        QStringLiteral("P_MA_EMPRESAS"),
        {QStringLiteral("Codigo"), QStringLiteral("RazonSocial"), QStringLiteral("NIF"),
         QStringLiteral("Domicilio"), QStringLiteral("Localidad"), QStringLiteral("Provincia"),
         QStringLiteral("Telefono"), QStringLiteral("Email"), QStringLiteral("Moneda"),
         QStringLiteral("FECHA_ALTA")},
        filas);
}

}  // namespace

QStringList lotesDatosSistema(const QString& administrador) {
    return {configuracion(),
            usuarios(administrador),
            menu(),
            tareas(administrador),
            accesos(administrador),
            errores(),
            empresas()};
}

}  // namespace ado::demo
