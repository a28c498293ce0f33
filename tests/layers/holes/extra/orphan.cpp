// A product source in a folder of no layer.
