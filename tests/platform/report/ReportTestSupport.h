#pragma once
// Small helpers for the report engine tests.

#include "platform/report/Report.h"

#include <QList>
#include <memory>

namespace qhs::test {

inline std::shared_ptr<report::MemoryRowSource> makeRows(const QStringList& fields,
                                                         const QList<QVariantList>& rows)
{
    auto src = std::make_shared<report::MemoryRowSource>(fields);
    for (const QVariantList& r : rows)
        src->addRow(r);
    return src;
}

struct Found {
    int page;  // 0-based
    const report::DrawItem* item;
};

// Every item with this element name over the whole document, in page order.
inline QList<Found> findAll(const report::Document& doc, const QString& name,
                            report::DrawItem::Kind kind = report::DrawItem::Kind::Text)
{
    QList<Found> out;
    for (int p = 0; p < doc.pages.size(); ++p)
        for (const report::DrawItem& it : doc.pages.at(p).items)
            if (it.name == name && it.kind == kind)
                out.append({p, &it});
    return out;
}

}  // namespace qhs::test
