#!/usr/bin/env python3
"""A small article table for the demo: a few dozen articles of a food shop,
some below their reorder level, one deposit linked to its bottle."""
import sys

import dbf

FIELDS = ('BAR_CODE C(14); NAME C(20); PRICE N(8,0); MAJOR N(3,0); MAJOR_PLU L; '
          'INTERNAL L; SOLD_QTY N(10,3); STOCK_QTY N(10,3); SOLD_AMT N(10,0); '
          'LINK C(14); MIN_STOCK N(8,2)')

ARTICLES = [
    ('8001234567890', 'Milk 1L', 150, 1, 24, 10),
    ('8001234567891', 'Butter 250g', 320, 1, 6, 8),
    ('8001234567892', 'Yoghurt', 90, 1, 40, 12),
    ('8002000000011', 'Bread', 250, 2, 15, 20),
    ('8002000000012', 'Croissant', 120, 2, 30, 10),
    ('8003000000100', 'Coffee 250g', 450, 3, 3, 6),
    ('8003000000101', 'Tea 20 bags', 280, 3, 12, 5),
    ('8004000000200', 'Apples 1kg', 230, 4, 18, 10),
    ('8004000000201', 'Bananas 1kg', 190, 4, 4, 10),
    ('8005000000300', 'Water 1.5L', 60, 5, 120, 48),
    ('8005000000301', 'Orange juice', 210, 5, 9, 12),
]


def main(path):
    table = dbf.Table(path, FIELDS, dbf_type='db3')
    table.open(dbf.READ_WRITE)
    for code, name, price, major, stock, minimum in ARTICLES:
        table.append((code, name, price, major, False, False, 0, stock, 0, '0', minimum))
    # A bottle sold with its deposit: one scan sells both.
    table.append(('8006000000400', 'Beer 0.5L', 130, 5, False, False, 0, 48, 0,
                  '8006000000401', 24))
    table.append(('8006000000401', 'Deposit', 25, 6, False, False, 0, 0, 0, '0', 0))
    table.close()


if __name__ == '__main__':
    main(sys.argv[1])
