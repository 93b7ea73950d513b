#pragma once
#include "call_context.h"

#include <QByteArray>

// The salesperson's reports as PDF files, for the customers the caller may see (sales_customers.h).
// Report 6 for a customer is the customer summary; report 6 for customer 0 the receivables of every
// customer in scope by due date; report 7 the sales per month (of one customer, or of all in scope
// for customer 0). Dates are day counts; a one-day range of the summary covers its month up to that
// day. `salesperson` narrows a type 2 user's bulk report to one salesperson's customers ("." for all).
struct ReportRequest {
    int number = 0;
    qint32 customer = 0;
    QString salesperson;
    double from = 0;
    double to = 0;
};

QByteArray makeReport(CallContext &ctx, const ReportRequest &request);
