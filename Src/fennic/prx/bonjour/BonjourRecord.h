#pragma once
// One service found by DNS Service Discovery: its instance name, its
// registration type (such as "_http._tcp") and its reply domain.

#include <QList>
#include <QMetaType>
#include <QString>

class BonjourRecord
{
public:
    BonjourRecord() = default;
    BonjourRecord(const char* pName, const char* pType, const char* pDomain)
        : serviceName(QString::fromUtf8(pName)), serviceType(QString::fromUtf8(pType)),
          domain(QString::fromUtf8(pDomain))
    {}
    BonjourRecord(const QString& sName, const QString& sType, const QString& sDomain)
        : serviceName(sName), serviceType(sType), domain(sDomain)
    {}

    bool operator==(const BonjourRecord& other) const
    {
        return serviceName == other.serviceName && serviceType == other.serviceType && domain == other.domain;
    }

    /// Registers the record and its lists as meta-types (once; any number of
    /// calls).
    static void RegisterMetaType();

    QString serviceName;
    QString serviceType;
    QString domain;
};

Q_DECLARE_METATYPE(BonjourRecord)
