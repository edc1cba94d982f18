#pragma once

// The demo's sample rows, one batch of INSERT lines per table.
#include <QString>
#include <QStringList>

namespace ado::demo {

// Configuration, users (the administrator login among them), menu, tasks,
// audit rows, error rows and the group's companies.
QStringList lotesDatosSistema(const QString& administrador);

// Vehicles, drivers, accounts and their additional data, articles and
// maintenance records: a few hundred rows from a fixed seed, the same every time.
QStringList lotesDatosMaestros();

// Accounts (customers and suppliers), their additional data and the articles.
QStringList lotesCuentasYArticulos();

// The tables, rows and views that the lookup's default masks name.
QStringList lotesConsultas();

}  // namespace ado::demo
