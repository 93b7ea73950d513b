#pragma once

// How the salesperson's customer selection ended: a customer was chosen, the window was closed
// without a choice, or it could not be opened (its counters could not be loaded; the user was told).
enum class CustomerChoice { Chosen, NotChosen, Failed };
