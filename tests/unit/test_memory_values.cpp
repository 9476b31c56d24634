// tests/unit/test_memory_values.cpp — resolution, indexing views and copies,
// conversion to complex and interval, fetching operands, variable lookup and removal.
#include <cmath>
#include <cstring>
#include <vector>
#include "memory_fixture.h"

// Makes the entries pushed so far the command-level variables.
static void make_variables() {
    // Call this after pushing the variables and before pushing operands: entries above endlocal
    // are temporaries and are not found by name. Local and global bounds cover the same range
    // here, as at command level.
    endlocal = newram;
    globalstart = startlocal;
    globalend = endlocal;
}

static header *row_vector(const std::vector<double> &values, const char *name = "") {
    header *m = push_matrix(1, static_cast<long>(values.size()), name);
    for (size_t i = 0; i < values.size(); i++) matrix_elements(m)[i] = values[i];
    return m;
}

TEST_F(MemoryTest, IndexCandidatesAreTruncatedAndOutOfRangeOnesDropped) {
    header *v = row_vector({10, 20, 30}, "v");
    make_variables();
    header *rows = push_real(1, "");
    // Indices are one-based and cut to whole numbers: 2.9 selects column 2, and both 3 and 3.99
    // select column 3. 0, 4 and NAN lie outside 1 to 3 and vanish without an error, leaving
    // zero-based 0, 1, 2, 2.
    header *cols = row_vector({0, 1, 2.9, 3, 3.99, 4, NAN});
    header *view = push_submatrix(v, rows, cols, "", T_SUBMATRIX);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(*view_rows(view), 1);
    ASSERT_EQ(*view_cols(view), 4);
    int expected[] = {0, 1, 2, 2};
    for (int j = 0; j < 4; j++) EXPECT_EQ(view_col_indices(view)[j], expected[j]);
    // One row index and four column indices of 4 bytes follow 44 fixed bytes: 44 + 20 = 64,
    // already a multiple of 8.
    EXPECT_EQ(view->size, (44 + 4 * 5 + 7) / 8 * 8);
    EXPECT_EQ(view_variable(view), v);

    // Resolving turns the view into a real matrix, and a column selected twice appears twice.
    header *value = resolve_value(view);
    ASSERT_EQ(value->type, T_MATRIX);
    EXPECT_EQ(matrix_dims(value)->cols, 4);
    double expected_values[] = {10, 20, 30, 30};
    for (int j = 0; j < 4; j++) EXPECT_EQ(matrix_elements(value)[j], expected_values[j]);
}

TEST_F(MemoryTest, IndexMatrixShapes) {
    header *v = row_vector({1, 2, 3}, "v");
    make_variables();
    header *all = push_marker(1);
    header *square = push_matrix(2, 2, "");
    // Each element is a valid index, so the error can only come from the 2x2 shape.
    for (int i = 0; i < 4; i++) matrix_elements(square)[i] = 1;
    push_submatrix(v, all, square, "", T_SUBMATRIX);
    EXPECT_EQ(error, 41);
    EXPECT_EQ(output(), "Illegal index!\n");

    error = 0;
    header *single = push_matrix(1, 1, "");
    matrix_elements(single)[0] = 2;
    header *view = push_submatrix(v, all, single, "", T_SUBMATRIX);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(*view_cols(view), 1);
    EXPECT_EQ(view_col_indices(view)[0], 1);

    // An empty index matrix is legal and selects no columns, while the marker still selects the
    // one row.
    header *none = push_matrix(1, 0, "");
    view = push_submatrix(v, all, none, "", T_SUBMATRIX);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(*view_rows(view), 1);
    EXPECT_EQ(*view_cols(view), 0);

    header *text = push_string("1", 1, "");
    push_submatrix(v, all, text, "", T_SUBMATRIX);
    EXPECT_EQ(error, 41);
}

TEST_F(MemoryTest, CopyFormYieldsFreshValuesAboveTheScratchList) {
    header *m = push_matrix(2, 3, "m");
    for (int i = 0; i < 6; i++) matrix_elements(m)[i] = i + 1;  // [1 2 3; 4 5 6]
    make_variables();
    header *rows = push_marker(1);
    // Columns come out in the order asked for, so each row yields its third element and then its
    // first: 3, 1 and 6, 4.
    header *cols = row_vector({3, 1});
    header *copy = copy_submatrix_real(m, rows, cols);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(copy->type, T_MATRIX);
    EXPECT_EQ(matrix_dims(copy)->rows, 2);
    EXPECT_EQ(matrix_dims(copy)->cols, 2);
    double expected[] = {3, 1, 6, 4};
    for (int i = 0; i < 4; i++) EXPECT_EQ(matrix_elements(copy)[i], expected[i]);
    // The index lists are built in free memory above the operands, so the copy cannot start
    // directly at the end of cols.
    EXPECT_GT(reinterpret_cast<char *>(copy), entry_end(cols));

    // A 1x1 selection comes back as a plain real. Row 2, column 2 of the matrix is 5.
    header *two = push_real(2, "");
    header *scalar = copy_submatrix_real(m, two, two);
    ASSERT_EQ(scalar->type, T_REAL);
    EXPECT_EQ(*real_data(scalar), 5);

    // This flag makes index_real return a copied value instead of a view. It is cleared again
    // because the last check expects T_SUBMATRIX.
    copy_submatrices = 1;
    header *via_index = index_real(m, two, two, "");
    EXPECT_EQ(via_index->type, T_REAL);
    copy_submatrices = 0;
    EXPECT_EQ(index_real(m, two, two, "")->type, T_SUBMATRIX);
}

TEST_F(MemoryTest, CopyFormReportsScratchShortage) {
    header *m = row_vector({1, 2, 3}, "m");
    make_variables();
    header *rows = push_marker(1);
    header *cols = push_marker(1);
    leave_free(8);  // three column candidates and one row need 16 bytes
    copy_submatrix_real(m, rows, cols);
    // The index lists already exceed the room, so the code is 710 and not the 2 that a failed push
    // reports.
    EXPECT_EQ(error, 710);
    EXPECT_EQ(output(), "Out of memory!\n");
}

TEST_F(MemoryTest, PushElementViewsElementKInRowOrder) {
    header *m = push_cmatrix(2, 3, "m");
    for (int i = 0; i < 12; i++) matrix_elements(m)[i] = i;
    make_variables();
    // Element 5 is zero-based 4. With 3 columns that is row 4 / 3 = 1 and column 4 % 3 = 1, and
    // its real part sits at double 2 * (1 * 3 + 1) = 8. The view needs 44 + 2 * 4 = 52 bytes,
    // rounded up to 56.
    header *view = push_element(m, 5, "");
    ASSERT_EQ(error, 0);
    EXPECT_EQ(view->type, T_CSUBMATRIX);
    EXPECT_EQ(view->size, 56);
    EXPECT_EQ(view_row_indices(view)[0], 1);
    EXPECT_EQ(view_col_indices(view)[0], 1);
    header *value = resolve_value(view);
    ASSERT_EQ(value->type, T_COMPLEX);
    EXPECT_EQ(real_data(value)[0], 8);
    EXPECT_EQ(real_data(value)[1], 9);

    // With no rows there is no element to select, so even k = 1 must fail.
    header *empty = push_matrix(0, 3, "e");
    push_element(empty, 1, "");
    EXPECT_EQ(error, 1031);
    EXPECT_EQ(output(), "Matrix is empty!\n");
}

TEST_F(MemoryTest, ResolvingReducesOneByOneRealAndComplexMatricesOnly) {
    header *r = push_matrix(1, 1, "");
    matrix_elements(r)[0] = 7;
    header *c = push_cmatrix(1, 1, "");
    matrix_elements(c)[0] = 1;
    matrix_elements(c)[1] = 2;
    header *i = push_imatrix(1, 1, "");
    EXPECT_EQ(resolve_value(r)->type, T_REAL);
    EXPECT_EQ(*real_data(resolve_value(r)), 7);
    header *rc = resolve_value(c);
    EXPECT_EQ(rc->type, T_COMPLEX);
    EXPECT_EQ(real_data(rc)[1], 2);
    // A 1x1 interval matrix is returned as the same entry, not reduced to an interval as its real
    // and complex counterparts are reduced to scalars.
    EXPECT_EQ(resolve_value(i), i);
}

TEST_F(MemoryTest, ReferencesAreFollowedToTheirVariable) {
    header *x = push_string("text", 4, "x");
    make_variables();
    // The chain runs from r2 over r1 to x. The pointer comparisons below require the variable
    // itself, not a copy of it.
    header *r1 = push_reference(x, "a");
    header *r2 = push_reference(r1, "b");
    EXPECT_EQ(follow_references(r2), x);
    EXPECT_EQ(resolve_value(r2), x);
    EXPECT_EQ(resolve_variable(r2), x);
}

TEST_F(MemoryTest, UndefinedNameGivesTheFehlerPlaceholder) {
    // A reference without a target is looked up by its name, and no such variable exists. Callers
    // still get a usable string entry, so they must test error and not the result's type.
    header *r = push_reference(nullptr, "nothing");
    header *value = resolve_value(r);
    EXPECT_EQ(error, 10);
    EXPECT_EQ(output(), "Variable nothing not defined!\n");
    ASSERT_EQ(value->type, T_STRING);
    EXPECT_STREQ(string_text(value), "Fehler");

    error = 0;
    resolve_variable(r);
    EXPECT_EQ(error, 10);
}

TEST_F(MemoryTest, MatrixPartsOfScalarsMatricesAndOthers) {
    // The impossible starting values show that matrix_parts really writes the dimensions. A scalar
    // counts as 1x1 with data pointing into the entry.
    int rows = -5, cols = -5;
    double *data = nullptr;
    header *x = push_interval(1, 2, "");
    matrix_parts(x, &rows, &cols, &data);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(cols, 1);
    EXPECT_EQ(data, real_data(x));
    header *m = push_matrix(3, 4, "");
    matrix_parts(m, &rows, &cols, &data);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(cols, 4);
    EXPECT_EQ(data, matrix_elements(m));
    // A string has no matrix form. The call sets error without printing and leaves the outputs
    // alone, so rows keeps the 3 from the matrix before.
    header *s = push_string("s", 1, "");
    matrix_parts(s, &rows, &cols, &data);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(output(), "");
}

TEST_F(MemoryTest, MakeComplexRewritesInPlaceAndMovesWhatLiesAbove) {
    header *m = push_matrix(2, 3, "");
    for (int i = 0; i < 6; i++) matrix_elements(m)[i] = i + 0.5;
    header *above = push_string("above", 5, "");
    char *above_before = reinterpret_cast<char *>(above);
    // Six elements grow from 8 to 16 bytes, so the entry gains 48 bytes and the string above has
    // to move up by as much. The pointer above is stale after this call, which is why its old
    // address was saved.
    make_complex(m);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(m->type, T_CMATRIX);
    EXPECT_EQ(m->size, 40 + 16 * 6);
    EXPECT_EQ(matrix_dims(m)->rows, 2);
    EXPECT_EQ(matrix_dims(m)->cols, 3);
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(matrix_elements(m)[2 * i], i + 0.5);
        EXPECT_EQ(matrix_elements(m)[2 * i + 1], 0);
    }
    header *moved = entry(above_before + 48);
    EXPECT_EQ(entry_end(m), reinterpret_cast<char *>(moved));
    EXPECT_STREQ(string_text(moved), "above");
    EXPECT_EQ(newram, entry_end(moved));
}

TEST_F(MemoryTest, MakeConversionsOfReferencesAndViewsConvertTheirValue) {
    header *x = push_real(3, "x");
    header *v = row_vector({1, 2, 3}, "v");
    make_variables();
    header *r = push_reference(x, "");
    header *two = push_real(2, "");
    header *one = push_real(1, "");
    header *view = push_element(v, 3, "");
    (void)two;
    (void)one;
    // The 40-byte reference becomes a 48-byte interval holding the value of x as both bounds.
    // Pointers to entries above r no longer fit afterwards.
    make_interval(r);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(r->type, T_INTERVAL);
    EXPECT_EQ(r->size, 48);
    EXPECT_EQ(real_data(r)[0], 3);
    EXPECT_EQ(real_data(r)[1], 3);
    EXPECT_EQ(x->type, T_REAL);  // the variable itself is untouched

    view = entry(reinterpret_cast<char *>(view) + 8);  // the reference grew by 8 bytes
    // Here the entry shrinks: the 56-byte view becomes a 48-byte complex value, and newram must
    // follow it down.
    make_complex(view);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(view->type, T_COMPLEX);
    EXPECT_EQ(real_data(view)[0], 3);  // only the selected element
    EXPECT_EQ(newram, entry_end(view));
}

TEST_F(MemoryTest, ConversionErrors) {
    // The table holds functions rather than entries, so each value is pushed inside the loop,
    // after error has been reset.
    struct {
        header *(*make_value)();
        void (*convert)(header *);
        int code;
        const char *message;
    } cases[] = {
        {[] { return push_interval(1, 2, ""); }, make_complex, 1, "Cannot convert from interval to complex.\n"},
        {[] { return push_complex(1, 2, ""); }, make_interval, 1, "Cannot convert from complex to interval.\n"},
        {[] { return push_string("s", 1, ""); }, make_complex, 26, "Wrong argument\n"},
        {[] { return push_string("s", 1, ""); }, make_interval, 1, "Argument not real or complex.\n"},
    };
    for (auto &c : cases) {
        error = 0;
        header *h = c.make_value();
        int type = h->type;
        c.convert(h);
        EXPECT_EQ(error, c.code);
        EXPECT_EQ(output(), c.message);
        // A refused conversion must leave the operand as it was, hence the type saved before the
        // call.
        EXPECT_EQ(h->type, type);
    }
    error = 0;
    // The matrix takes 40 + 800 = 840 bytes and would need 800 more as complex, but only 100 are
    // free. The room has to be checked before anything is rewritten, since the type must stay
    // T_MATRIX.
    header *m = push_matrix(1, 100, "");
    leave_free(100);
    make_complex(m);
    EXPECT_EQ(error, 180);
    EXPECT_EQ(output(), "Memory overflow!\n");
    EXPECT_EQ(m->type, T_MATRIX);
}

TEST_F(MemoryTest, FetchPairBringsOperandsToTheComplexKind) {
    header *a = push_real(2, "");
    header *b = push_complex(0, 1, "");
    // Converting a makes it 8 bytes longer and pushes b up, so the function takes the addresses of
    // both pointers and updates them.
    fetch_pair(&a, &b);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(a->type, T_COMPLEX);
    EXPECT_EQ(real_data(a)[0], 2);
    EXPECT_EQ(b->type, T_COMPLEX);
    EXPECT_EQ(real_data(b)[1], 1);
    EXPECT_EQ(entry_end(a), reinterpret_cast<char *>(b));
}

TEST_F(MemoryTest, FetchTripleToIntervalsAndUndefinedNames) {
    header *a = push_interval(1, 2, "");
    header *b = push_real(3, "");
    header *c = push_matrix(1, 2, "");
    matrix_elements(c)[0] = 4;
    matrix_elements(c)[1] = 5;
    // One interval operand turns the other two into intervals. Each real element becomes a pair of
    // equal bounds, so 4, 5 is stored as 4, 4, 5, 5.
    fetch_triple(&a, &b, &c);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(b->type, T_INTERVAL);
    EXPECT_EQ(c->type, T_IMATRIX);
    EXPECT_EQ(matrix_elements(c)[2], 5);
    EXPECT_EQ(matrix_elements(c)[3], 5);

    header *x = push_real(1, "");
    header *undefined = push_reference(nullptr, "y");
    fetch_pair(&x, &undefined);
    EXPECT_EQ(error, 10);
    EXPECT_EQ(output(), "Variable y not defined!\n");
}

TEST_F(MemoryTest, FindVariableSeesCommandLevelOnlyWithUseGlobal) {
    push_real(1, "g");
    make_variables();
    // A udf frame above the command level.
    startlocal = newram;
    // Pushed between the new startlocal and endlocal, so this is the only local variable. The
    // global bounds still enclose g, which stays hidden until use_global is set.
    push_real(2, "local");
    endlocal = newram;
    EXPECT_EQ(find_variable("g"), nullptr);
    EXPECT_NE(find_variable("local"), nullptr);
    use_global = 1;
    ASSERT_NE(find_variable("g"), nullptr);
    EXPECT_EQ(*real_data(find_variable("g")), 1);
    EXPECT_EQ(find_variable("nothing"), nullptr);
}

TEST_F(MemoryTest, RemoveVariableMovesTheRestDown) {
    push_real(1, "a");
    push_real(2, "b");
    push_real(3, "c");
    make_variables();
    // A temporary above endlocal shows that removal shifts everything up to newram and not just
    // the variables.
    push_string("temporary", 9, "");
    char *before = newram;
    remove_variable("zzz");
    EXPECT_EQ(newram, before);
    // Removing the 40-byte b brings c down to offset 40, endlocal from 120 to 80, and the
    // temporary to the new endlocal.
    remove_variable("b");
    EXPECT_EQ(endlocal, ramstart + 80);
    EXPECT_EQ(newram, before - 40);
    EXPECT_EQ(*real_data(find_variable("c")), 3);
    EXPECT_EQ(find_variable("b"), nullptr);
    EXPECT_STREQ(string_text(entry(endlocal)), "temporary");
}

TEST_F(MemoryTest, RemoveUdfMovesEveryBoundDown) {
    push_udf("f");
    push_udf("g");
    // The bounds must be set before x is pushed, so that udfs fill offsets 0 to 96 and x follows
    // from 96 to 136.
    udftop = newram;
    startlocal = newram;
    push_real(5, "x");
    make_variables();
    // Dropping the 48 bytes of f lowers udftop and startlocal to 48 and endlocal to 88. A bound
    // left behind would make the lookup of x start at the wrong place.
    remove_udf("f");
    EXPECT_EQ(udftop, ramstart + 48);
    EXPECT_EQ(startlocal, udftop);
    EXPECT_EQ(endlocal, ramstart + 88);
    EXPECT_EQ(newram, endlocal);
    EXPECT_STREQ(entry(ramstart)->name, "g");
    EXPECT_EQ(*real_data(find_variable("x")), 5);
    remove_udf("none");
    EXPECT_EQ(udftop, ramstart + 48);
}

TEST_F(MemoryTest, MemoryReportListsBoundsAndEntries) {
    push_real(1, "x");
    make_variables();
    // Bounds are printed as offsets from ramstart, which makes the text independent of where the
    // area was allocated.
    memory_report();
    EXPECT_EQ(output(),
              "ramstart : 0\nstartlocal : 0\nendlocal : 40\nnewram   : 40\nramend   : 1048576\n"
              "     0 :                x, size     40 type 0\n");
}
